#!/usr/bin/env node
// Posts Mirabex's report into an ENiGMA½ message area, for the door's
// setting MIRABEX_NOTIFY=command:/path/to/enigma_post.js.
//
// The door gives the report on standard input (CR LF) in the board's charset,
// MIRABEX_REPORT_CHARSET: utf8 on ENiGMA½, whose names it keeps in UTF-8, or
// cp437 (a user.lst read by the door); this script takes it as UTF-8, writes the JSON message that ENiGMA's
// `oputil.js mb post FILE` takes, and runs oputil.js in the board's
// directory. Its exit status and its first line of standard error are what
// the door's log shows of it.
//
// oputil.js exits 0 when it posts nothing: an area or a user that does not
// exist is only said on its standard error. So a post counts as made only
// when oputil.js ended by itself with status 0 and said nothing on standard
// error; anything else is this script's failure (exit 1), with the first
// line oputil.js wrote.
//
// Set in the door's environment, or as NAME=VALUE arguments of the door:
//   MIRABEX_ENIGMA_DIR   the board's directory, where oputil.js is
//                        (default /opt/enigma-bbs)
//   MIRABEX_ENIGMA_TO    the sysop's login (required): in private_mail the
//                        message is mail for him, read under his mail
//   MIRABEX_ENIGMA_AREA  the tag of the message area to post to (default
//                        private_mail; a public area shows the report, the
//                        new user's name and findings, to every caller)
'use strict';

const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

// Code page 437 from 80h up; the bytes below are ASCII (the door has
// replaced every control byte by "?" already).
const CP437_HIGH =
    'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
    '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

function fail(status, words) {
  process.stderr.write(words + '\n');
  process.exit(status);
}

function fromCp437(bytes) {
  let text = '';
  for (const byte of bytes) text += byte < 0x80 ? String.fromCharCode(byte) : CP437_HIGH[byte - 0x80];
  return text;
}

const enigmaDir = process.env.MIRABEX_ENIGMA_DIR || '/opt/enigma-bbs';
const areaTag = process.env.MIRABEX_ENIGMA_AREA || 'private_mail';
const to = process.env.MIRABEX_ENIGMA_TO || '';
// "sysop" is a login the board forbids: no user of that name exists.
if (to === '') fail(2, 'MIRABEX_ENIGMA_TO is not set (the sysop\'s login, whom the mail is for)');

const input = fs.readFileSync(0);
const report = process.env.MIRABEX_REPORT_CHARSET === 'utf8' ? input.toString('utf8') : fromCp437(input);
const lines = report.split('\r\n');
if (lines.length > 0 && lines[lines.length - 1] === '') lines.pop();
if (lines.length === 0) fail(2, 'no report on standard input');
const subject = lines[0].replace(/^Mirabex: /, '').slice(0, 72);
const message = {to: to, from: 'Mirabex', subject: subject, body: lines.join('\n') + '\n', areaTag: areaTag};

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mirabex-'));
const file = path.join(dir, 'report.json');
let run;
try {
  fs.writeFileSync(file, JSON.stringify(message), {encoding: 'utf8', mode: 0o600});
  run = childProcess.spawnSync(process.execPath, [path.join(enigmaDir, 'oputil.js'), 'mb', 'post', file],
                               {cwd: enigmaDir, stdio: ['ignore', 'pipe', 'pipe'], timeout: 8000});
} finally {
  fs.rmSync(dir, {recursive: true, force: true});
}

// The first line with something on it, without the terminal's colour codes.
function firstLine(output) {
  const text = String(output || '').replace(/\x1b\[[0-9;]*[A-Za-z]/g, '');
  return text.split(/\r?\n/).map((line) => line.trim()).find((line) => line !== '') || '';
}

if (run.error) fail(1, 'oputil.js mb post: ' + run.error.message);
const said = firstLine(run.stderr);
if (run.signal) fail(1, 'oputil.js mb post: ended by ' + run.signal + (said ? ': ' + said : ''));
if (run.status !== 0) fail(run.status, 'oputil.js mb post: ' + (said || 'exit ' + run.status));
if (said !== '') fail(1, 'oputil.js mb post: ' + said);
