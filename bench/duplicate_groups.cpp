// `userlist duplicates` over a large user base: the groups of 1 000 000
// user.lst records with the three checks alone and with every check
// (--checks all), in this process; and two crafted bases: 40 000 logins
// that are a long word with one letter put in (the names of one word are
// all one letter from it, and one shortened form is the word for them
// all), and every user on one phone number.
//
// The made-up users have names, streets and numbers of a fixed sequence
// (the same every run) with one in a thousand signed up again under a dodge
// of his name, phone number or address. Counters: users, groups, near
// pairs, the peak resident size (maxrss_MiB) against the list's size
// (list_MiB), which the memory must not outgrow. The peak is the process's:
// run one benchmark a process (--benchmark_filter) for its own.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/checks/duplicate_groups.h"
#include "app/user_base/user_base.h"
#include "app/user_base/user_record.h"
#include "bench_support.h"

namespace {

class Sequence {
 public:
  std::uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  std::uint32_t Below(std::uint32_t n) { return Next() % n; }

 private:
  std::uint64_t state_ = 20;
};

constexpr const char* Syllables[] = {"ka", "lo",  "mi", "ran", "te",  "vor", "sil", "du", "ne",  "bar", "ith", "os",
                                     "fe", "gul", "ha", "jo",  "pre", "qua", "sto", "ul", "wen", "xi",  "yor", "zed"};
constexpr const char* Streets[] = {"Street", "Avenue", "Road", "Lane", "Drive", "Boulevard", "Court", "Way"};

std::string Word(Sequence& seq, int syllables) {
  std::string word;
  for (int i = 0; i < syllables; ++i) word += Syllables[seq.Below(24)];
  word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

struct Person {
  std::string Login, RealName, Address, Phone;
};

Person MadeUp(Sequence& seq) {
  Person p;
  p.RealName = Word(seq, 2 + static_cast<int>(seq.Below(2))) + " " + Word(seq, 2 + static_cast<int>(seq.Below(3)));
  p.Login = Word(seq, 3) + std::to_string(seq.Below(1000));
  p.Address = std::to_string(1 + seq.Below(9999)) + " " + Word(seq, 2) + " " + Streets[seq.Below(8)];
  p.Phone = std::to_string(200 + seq.Below(800)) + "-555-" + std::to_string(1000 + seq.Below(9000));
  return p;
}

// A dodge of an earlier user: his name reordered, his phone written
// another way, or his street word shortened.
Person Dodge(Sequence& seq, const Person& earlier) {
  Person p = MadeUp(seq);
  const std::size_t blank = earlier.RealName.find(' ');
  switch (seq.Below(3)) {
    case 0:
      p.RealName = earlier.RealName.substr(blank + 1) + ", " + earlier.RealName.substr(0, blank);
      break;
    case 1:
      p.Phone = "(" + earlier.Phone.substr(0, 3) + ") " + earlier.Phone.substr(4);
      break;
    default:
      p.Address = earlier.Address.substr(0, earlier.Address.rfind(' ')) + " St.";
      break;
  }
  return p;
}

// Writes user.lst records of the users `next` makes.
template <class NextFn>
std::string WriteList(const std::string& path, std::size_t count, NextFn next) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) throw std::runtime_error("cannot create " + path);
  std::vector<unsigned char> record(UserRecordSize);
  for (std::size_t k = 0; k < count; ++k) {
    const Person p = next(k);
    std::fill(record.begin(), record.end(), 0);
    using namespace user_record;
    PutFieldText(record.data(), Name, p.Login);
    PutFieldText(record.data(), RealName, p.RealName);
    PutFieldText(record.data(), Address, p.Address);
    PutFieldText(record.data(), Phone, p.Phone);
    PutFieldNumber(record.data(), static_cast<std::int16_t>(k % 32000 + 1));
    if (std::fwrite(record.data(), 1, record.size(), out) != record.size()) throw std::runtime_error("write failed");
  }
  if (std::fclose(out) != 0) throw std::runtime_error("close failed");
  return path;
}

enum class Base { MadeUp, OnePhone };

class MadeUpList {
 public:
  MadeUpList(std::size_t count, Base kind) : path_(dir_.Dir() + "/user.lst") {
    Sequence seq;
    std::vector<Person> recent;
    WriteList(path_, count, [&](std::size_t k) {
      Person p = (k > 0 && seq.Below(1000) == 0) ? Dodge(seq, recent[seq.Below(recent.size())]) : MadeUp(seq);
      if (recent.size() < 4096) recent.push_back(p);
      if (kind == Base::OnePhone) p.Phone = "212-555-0199";
      return p;
    });
  }
  const std::string& Path() const { return path_; }

 private:
  bench::TempDir dir_;
  std::string path_;
};

double PeakResidentMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A base held in memory, for names longer than a user.lst's fields: a
// long word with one letter put in anywhere. The 26 letters by every place
// give each word's names; a few words, so that the names are distinct.
class OneWordPlusALetter final : public UserBase {
 public:
  explicit OneWordPlusALetter(std::size_t count) {
    std::string word;
    while (word.size() < 240) word += "thequickbrownfoxjumpsoverthelazydog";
    word.resize(240);
    const std::size_t places = word.size() + 1, per_word = places * 26;
    for (std::size_t k = 0; k < count; ++k) {
      std::string login = std::to_string(k / per_word) + word;
      login.insert(login.size() - word.size() + (k % places), 1, static_cast<char>('a' + (k / places) % 26));
      logins_.push_back(std::move(login));
      real_names_.push_back("Person " + std::to_string(k));
    }
  }
  bool Next(BaseUser& user) override {
    if (next_ == logins_.size()) return false;
    user = BaseUser{};
    user.Name = logins_[next_];
    user.RealName = real_names_[next_];
    user.UserNumber = static_cast<std::int32_t>(++next_);
    return true;
  }

 private:
  std::vector<std::string> logins_, real_names_;
  std::size_t next_ = 0;
};

void Groups(benchmark::State& state, Base kind, ExtraCheckSet checks) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const MadeUpList list(count, kind);
  const UserBaseSource source{UserBaseFormat::UserLst, list.Path()};
  std::size_t groups = 0, users = 0, pairs = 0;
  for (auto _ : state) {
    std::string reason;
    std::unique_ptr<UserBase> base = OpenUserBase(source, reason);
    if (!base) throw std::runtime_error(reason);
    const DuplicateReport report = FindDuplicateGroups(*base, FieldsKept(source.Format), checks);
    groups = report.Groups.size();
    users = report.Users;
    pairs = report.Pairs.size();
  }
  state.counters["users"] = static_cast<double>(users);
  state.counters["groups"] = static_cast<double>(groups);
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["list_MiB"] = static_cast<double>(count * UserRecordSize) / (1024.0 * 1024.0);
  state.counters["maxrss_MiB"] = PeakResidentMiB();
}

void BM_DuplicateGroupsDefault(benchmark::State& state) { Groups(state, Base::MadeUp, ExtraCheckSet()); }
void BM_DuplicateGroups(benchmark::State& state) { Groups(state, Base::MadeUp, ExtraCheckSet::All()); }
void BM_SimilarOneWordPlusALetter(benchmark::State& state) {
  ExtraCheckSet similar;
  similar.Add(ExtraCheck::Similar);
  std::size_t pairs = 0;
  for (auto _ : state) {
    OneWordPlusALetter base(static_cast<std::size_t>(state.range(0)));
    const DuplicateReport report = FindDuplicateGroups(base, UserBaseFields{}, similar);
    pairs = report.Pairs.size();
  }
  state.counters["pairs"] = static_cast<double>(pairs);
  state.counters["maxrss_MiB"] = PeakResidentMiB();
}
void BM_OnePhoneEveryCheck(benchmark::State& state) { Groups(state, Base::OnePhone, ExtraCheckSet::All()); }
void BM_OnePhoneDefault(benchmark::State& state) { Groups(state, Base::OnePhone, ExtraCheckSet()); }

}  // namespace

BENCHMARK(BM_DuplicateGroupsDefault)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DuplicateGroups)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimilarOneWordPlusALetter)->Arg(40000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePhoneEveryCheck)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePhoneDefault)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
