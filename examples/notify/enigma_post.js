#!/usr/bin/env node
// Posts Mirabex's report into an ENiGMA½ message area, for the door's
// setting MIRABEX_NOTIFY=command:/path/to/enigma_post.js.
//
// The door gives the report on standard input (code page 437, CR LF); this
// script turns it into UTF-8, writes the JSON message that ENiGMA's
// `oputil.js mb post FILE` takes, and runs oputil.js in the board's
// directory. Its exit status and its first line of standard error are what
// the door's log shows of it.
//
// Set in the door's environment, or as NAME=VALUE arguments of the door:
//   MIRABEX_ENIGMA_DIR   the board's directory, where oputil.js is
//                        (default /opt/enigma-bbs)
//   MIRABEX_ENIGMA_AREA  the tag of the message area to post to (required)
//   MIRABEX_ENIGMA_TO    whom the message is to (default "Sysop")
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
const areaTag = process.env.MIRABEX_ENIGMA_AREA || '';
const to = process.env.MIRABEX_ENIGMA_TO || 'Sysop';
if (areaTag === '') fail(2, 'MIRABEX_ENIGMA_AREA is not set (the tag of the message area to post to)');

const lines = fromCp437(fs.readFileSync(0)).split('\r\n');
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
                               {cwd: enigmaDir, stdio: ['ignore', 'ignore', 'pipe'], timeout: 8000});
} finally {
  fs.rmSync(dir, {recursive: true, force: true});
}
if (run.error) fail(1, 'oputil.js: ' + run.error.message);
if (run.status !== 0) {
  const first = String(run.stderr || '').split('\n')[0];
  fail(run.status === null ? 1 : run.status, 'oputil.js mb post: ' + (first || 'exit ' + run.status));
}
