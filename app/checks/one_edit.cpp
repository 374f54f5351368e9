#include "app/checks/one_edit.h"

bool WithinOneEdit(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  std::size_t head = 0;
  while (head < a.size() && a[head] == b[head]) ++head;
  if (head == a.size()) return true;  // equal, or b has one more at the end
  if (a.size() < b.size()) return a.substr(head) == b.substr(head + 1);
  // Same length: one change, or two neighbours swapped.
  if (a.substr(head + 1) == b.substr(head + 1)) return true;
  return head + 1 < a.size() && a[head] == b[head + 1] && a[head + 1] == b[head] &&
         a.substr(head + 2) == b.substr(head + 2);
}

void DeletionNeighbourhood(std::string_view text, std::vector<std::string>& out) {
  out.clear();
  out.emplace_back(text);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Removing either of two equal neighbours gives the same text.
    if (i > 0 && text[i] == text[i - 1]) continue;
    std::string shorter(text.substr(0, i));
    shorter += text.substr(i + 1);
    out.push_back(std::move(shorter));
  }
}
