// A stand-in for ENiGMA½'s oputil.js, for the tests of the door's ENiGMA
// script: takes `mb post FILE` as the board's own does, checks that FILE is
// one UTF-8 JSON message with the fields the board reads, and keeps it as
// posted.json in its working directory. Like the board's own, it posts
// nothing, says why on standard error and exits 0 for an area that does not
// exist (a board made by `oputil.js config new` has general,
// another_sample_area and private_mail) and for a user that does not exist
// (its users: "sysop" is a forbidden login; "sam" is the sysop's).
'use strict';
const fs = require('fs');

function refuse(words) {
  process.stderr.write('oputil: ' + words + '\n');
  process.exit(1);
}

const args = process.argv.slice(2);
if (args.length !== 3 || args[0] !== 'mb' || args[1] !== 'post') refuse('usage: oputil.js mb post FILE');
const raw = fs.readFileSync(args[2]);
const text = raw.toString('utf8');
if (!Buffer.from(text, 'utf8').equals(raw)) refuse('not UTF-8');
let message;
try {
  message = JSON.parse(text);
} catch (e) {
  refuse('not JSON: ' + e.message);
}
const fields = ['to', 'from', 'subject', 'body', 'areaTag'];
if (JSON.stringify(Object.keys(message).sort()) !== JSON.stringify(fields.slice().sort())) {
  refuse('fields ' + Object.keys(message).join(',') + ', expected ' + fields.join(','));
}
for (const field of fields) {
  if (typeof message[field] !== 'string' || message[field] === '') refuse(field + ' is not a text');
}
if (message.areaTag === 'broken_area') refuse('no such message area: broken_area');
const areas = ['general', 'another_sample_area', 'private_mail'];
const users = ['sam', 'deckard'];
if (!areas.includes(message.areaTag)) {
  process.stderr.write('Area "' + message.areaTag + '" does not exist\n');
  process.exit(0);
}
if (message.areaTag === 'private_mail' && !users.includes(message.to.toLowerCase())) {
  process.stderr.write('User "' + message.to + '" does not exist.\n');
  process.exit(0);
}
fs.writeFileSync('posted.json', text);
