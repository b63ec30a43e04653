// The host behind nginx, as on the internet: two natal-server processes with the demo data behind
// Debian's nginx on loopback with the shipped site (scripts/nginx-config) and a certificate made
// for the run. Visitors from several client addresses (127.0.0.2, 127.0.0.3, ..., and ::1 over
// IPv6) each choose a region, a country and a town and press "Calculate!" over HTTPS; every
// session stays in one process, and both processes hold some. Then the browser test runs through
// nginx. Before that, the site that scripts/nginx-config writes by default is checked for its IPv4
// and IPv6 listen lines, and the same site in front of an upstream that echoes what it receives
// shows the forwarded headers and the body limit.
// At the end testssl.sh scans the site's TLS (tls_scan.mjs).
//
//   node nginx_test.mjs --build BUILD_DIR --data DATA_DIR
//
// nginx runs unprivileged in a folder of its own (prefix, pid, logs, temporary files) on ports
// above 1024; as root its workers run as nobody.

import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync, existsSync, readFileSync, writeFileSync, chmodSync, accessSync,
         constants } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, delimiter, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import net from 'node:net';
import http from 'node:http';
import https from 'node:https';
import { scanTls } from './tls_scan.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const root = join(here, '..', '..');

function option(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return process.argv[i + 1];
}

function check(condition, message) {
  if (!condition) throw new Error(message);
  console.log(`ok - ${message}`);
}

function onPath(name, extra = []) {
  for (const dir of [...(process.env.PATH || '').split(delimiter), ...extra]) {
    const file = join(dir, name);
    try {
      accessSync(file, constants.X_OK);
      return file;
    } catch {}
  }
  throw new Error(`${name} is not on PATH`);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// A port of the address (127.0.0.1 or ::1) free a moment ago.
function freePort(host = '127.0.0.1') {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.on('error', reject);
    s.listen(0, host, () => {
      const { port } = s.address();
      s.close(() => resolve(port));
    });
  });
}

function connects(port, host = '127.0.0.1') {
  return new Promise((resolve) => {
    const s = net.connect(port, host, () => { s.destroy(); resolve(true); });
    s.on('error', () => resolve(false));
  });
}

// Ends a start that hangs; a slow machine's start-up stays well inside it.
const kHungStartMs = 300000;

// natal-server on an ephemeral port of 127.0.0.1, believing X-Forwarded-For from nginx, with the
// session limits this test relies on: room for every visitor's sessions for the whole run.
function startServer(program, dataDir, hostDir) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, ['--bind', '127.0.0.1', '--port', '0', '--data-dir', dataDir, '--host-dir', hostDir,
                                  '--trusted-proxy', '127.0.0.1', '--max-sessions', '1000',
                                  '--max-sessions-per-address', '100', '--session-timeout', '600'],
                        { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error(`natal-server did not start: ${out}`)), kHungStartMs);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/listening on http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) {
        clearTimeout(timer);
        resolve({ child, port: Number(m[1]), hostDir });
      }
    });
    child.on('exit', (code) => reject(new Error(`natal-server ended with ${code}: ${out}`)));
  });
}

function stop(child, signal = 'SIGTERM') {
  return new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) return resolve(child.exitCode);
    child.removeAllListeners('exit');
    child.on('exit', (code) => resolve(code));
    child.kill(signal);
  });
}

// One request; resolves with status, headers and body.
function request(agent, url, { method = 'GET', body = null, headers: extra = {} } = {}) {
  const u = new URL(url);
  const lib = u.protocol === 'https:' ? https : http;
  return new Promise((resolve, reject) => {
    const headers = body === null ? { ...extra } : { ...extra, 'Content-Type': 'application/x-www-form-urlencoded',
                                                     'Content-Length': Buffer.byteLength(body) };
    const req = lib.request(u, { method, agent, headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers,
                                    body: Buffer.concat(chunks).toString('utf8') }));
    });
    req.setTimeout(60000, () => req.destroy(new Error(`${method} ${url}: no answer`)));
    req.on('error', reject);
    req.end(body === null ? undefined : body);
  });
}

// The page as a browser posts it: text inputs and lists with their values, the items of each
// list, the form's action and the result label.
const unescape = (t) => t.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&#39;/g, "'")
  .replace(/&amp;/g, '&');
const attribute = (tag, name) => {
  const m = tag.match(new RegExp(` ${name}="([^"]*)"`));
  return m ? unescape(m[1]) : null;
};
function readPage(html) {
  const form = html.match(/<form [^>]*>/);
  const page = { action: form ? attribute(form[0], 'action') : null, fields: new Map(), items: new Map(), result: null };
  for (const m of html.matchAll(/<input [^>]*>|<select [^>]*>([\s\S]*?)<\/select>/g)) {
    const tag = m[0].slice(0, m[0].indexOf('>') + 1);
    if (tag.startsWith('<input ')) {
      if (attribute(tag, 'type') === 'text') page.fields.set(attribute(tag, 'name'), attribute(tag, 'value') ?? '');
      continue;
    }
    const name = attribute(tag, 'name');
    const items = [];
    let selected = '-1';
    for (const o of m[1].matchAll(/<option ([^>]*)>([\s\S]*?)<\/option>/g)) {
      const value = attribute(` ${o[1]}`, 'value');
      if (/(^| )selected/.test(o[1])) selected = value;
      if (value !== '-1') items.push(unescape(o[2]));
    }
    page.fields.set(name, selected);
    page.items.set(name, items);
  }
  const label = html.match(/<span [^>]*id="IWLabel7"[^>]*>([\s\S]*?)<\/span>/);
  if (label) page.result = unescape(label[1]);
  return page;
}
const formBody = (page, extra) => new URLSearchParams([...page.fields, ...extra]).toString();

// One visitor from the given source address: a session, the list chain and "Calculate!" through
// nginx; returns the session's path and the sentence with the fields it was computed from.
async function visit(base, ca, local, year, sentenceTool, dataDir) {
  const agent = new https.Agent({ keepAlive: true, ca, localAddress: local });
  try {
    const first = await request(agent, base);
    if (first.status !== 303 || !/^\/EXEC\/[0-9a-f]{32}$/.test(first.headers.location || ''))
      throw new Error(`${local}: GET / gave ${first.status} ${first.headers.location}`);
    const path = first.headers.location;
    const url = new URL(path, base).toString();
    let r = await request(agent, url);
    if (r.status !== 200) throw new Error(`${local}: the session page gave ${r.status}`);
    let page = readPage(r.body);
    page.fields.set('IWEdit4', String(year));
    page.fields.set('IWComboBox1', '5');
    page.fields.set('IWEdit2', '15');
    page.fields.set('IWEdit3', '9:30');
    page.fields.set('IWComboBox8', '0');
    for (const [list, prefix, next] of [['IWComboBox2', 'America', 'IWComboBox3'],
                                        ['IWComboBox3', 'United States', 'IWComboBox4'],
                                        ['IWComboBox4', 'New York', null]]) {
      const index = (page.items.get(list) || []).findIndex((t) => t.startsWith(prefix));
      if (index < 0) throw new Error(`${local}: ${list} has no item ${prefix}`);
      page.fields.set(list, String(index));
      r = await request(agent, url, { method: 'POST', body: formBody(page, [['IW_TRIGGER', list]]) });
      if (r.status !== 200) throw new Error(`${local}: choosing ${prefix} gave ${r.status}`);
      page = readPage(r.body);
      if (page.action !== path) throw new Error(`${local}: the form posts to ${page.action}`);
      if (page.fields.get(list) !== String(index)) throw new Error(`${local}: ${list} does not show ${prefix}`);
      if (next && !(page.items.get(next) || []).length) throw new Error(`${local}: ${prefix} left ${next} empty`);
    }
    if (page.fields.get('IWEdit1') !== '40.4251' || page.fields.get('IWEdit4') !== String(year))
      throw new Error(`${local}: the town or the year did not come back (${[...page.fields].join(' ')})`);
    r = await request(agent, url, { method: 'POST', body: formBody(page, [['IW_TRIGGER', ''], ['IW_ACTION', 'IWButton1']]) });
    if (r.status !== 200) throw new Error(`${local}: "Calculate!" gave ${r.status}`);
    const sentence = readPage(r.body).result;
    const fields = ['IWEdit4', 'IWEdit2', 'IWEdit3', 'IWEdit1', 'IWEdit6', 'IWEdit7', 'IWComboBox1', 'IWComboBox8',
                    'IWComboBox12', 'IWComboBox13', 'IWComboBox14'].map((f) => `${f}=${page.fields.get(f)}`);
    const expected = execFileSync(sentenceTool, [dataDir, ...fields], { encoding: 'utf8' }).replace(/\n$/, '');
    if (sentence !== expected) throw new Error(`${local}: "Calculate!" gave "${sentence}", expected "${expected}"`);
    return { path, sentence };
  } finally {
    agent.destroy();
  }
}

// The site that scripts/nginx-config writes for the arguments (exit status and standard output).
function siteFor(args) {
  const r = spawnSync(join(root, 'scripts/nginx-config'), args, { encoding: 'utf8' });
  return { status: r.status, site: r.stdout };
}

// By default both servers listen on IPv4 and IPv6, which Debian's nginx takes; a malformed
// listen address is refused.
function checkListenAddresses(nginx, work) {
  const files = ['--certificate', join(work, 'certificate.pem'), '--key', join(work, 'key.pem'),
                 '--backend', '127.0.0.1:8081'];
  const { status, site } = siteFor(files);
  const listens = site.split('\n').filter((l) => /^\s*listen /.test(l)).map((l) => l.trim());
  check(status === 0 && ['listen 80;', 'listen [::]:80;', 'listen 443 ssl http2;', 'listen [::]:443 ssl http2;']
    .every((l) => listens.includes(l)), `by default both servers listen on IPv4 and IPv6 (${listens.join(' ')})`);
  const dir = join(work, 'default-site');
  mkdirSync(join(dir, 'temp'), { recursive: true });
  writeFileSync(join(dir, 'natal-server.conf'), site);
  writeNginxConf(dir);
  const test = spawnSync(nginx, ['-t', '-q', '-p', `${dir}/`, '-c', join(dir, 'nginx.conf'), '-e', join(dir, 'error.log')],
                         { encoding: 'utf8' });
  check(test.status === 0, `nginx -t takes the default site${test.status === 0 ? '' : `: ${test.stderr}`}`);
  const bad = ['[::1]443', '::1:443', '[::g]:443', '[fe80::1%lo]:443', '256.0.0.1:443', '1.2.3:443', '127.0.0.1:0',
               '[::1]:65536', '0443', 'localhost:443', ''];
  const taken = bad.filter((b) => ['--https-listen', '--http-listen'].some((o) => siteFor([...files, o, b]).status !== 2));
  check(taken.length === 0, `malformed listen addresses are refused (${taken.length ? `taken: ${taken.join(' ')}` : bad.length})`);
}

// nginx.conf of a folder of its own, including the site file natal-server.conf there.
function writeNginxConf(dir) {
  const temp = join(dir, 'temp');
  writeFileSync(join(dir, 'nginx.conf'), [
    ...(process.getuid() === 0 ? ['user nobody nogroup;'] : []),
    'daemon off;', 'master_process on;', 'worker_processes 2;',
    `pid ${join(dir, 'nginx.pid')};`, `error_log ${join(dir, 'error.log')} notice;`,
    'events { worker_connections 256; }',
    'http {',
    `  access_log ${join(dir, 'access.log')};`,
    ...['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map((t) => `  ${t}_temp_path ${join(temp, t)};`),
    `  include ${join(dir, 'natal-server.conf')};`,
    '}', ''].join('\n'));
}

// nginx with the shipped site in front of the given ports of 127.0.0.1, in a folder of its own
// under work, listening on 127.0.0.1 and ::1; resolves once it accepts HTTPS.
async function startNginx(nginx, work, name, ports) {
  const dir = join(work, name);
  mkdirSync(join(dir, 'temp'), { recursive: true });
  const [httpsPort, httpPort] = [await freePort(), await freePort()];
  const [httpsPort6, httpPort6] = [await freePort('::1'), await freePort('::1')];
  const site = execFileSync(join(root, 'scripts/nginx-config'),
                            ['--certificate', join(work, 'certificate.pem'), '--key', join(work, 'key.pem'),
                             '--https-listen', `127.0.0.1:${httpsPort}`, '--http-listen', `127.0.0.1:${httpPort}`,
                             '--https-listen', `[::1]:${httpsPort6}`, '--http-listen', `[::1]:${httpPort6}`,
                             ...ports.flatMap((p) => ['--backend', `127.0.0.1:${p}`])],
                            { encoding: 'utf8' });
  writeFileSync(join(dir, 'natal-server.conf'), site);
  writeNginxConf(dir);
  const child = spawn(nginx, ['-p', `${dir}/`, '-c', join(dir, 'nginx.conf'), '-e', join(dir, 'error.log')],
                      { stdio: ['ignore', 'inherit', 'inherit'] });
  const log = () => (existsSync(join(dir, 'error.log')) ? readFileSync(join(dir, 'error.log'), 'utf8') : '');
  const started = Date.now();
  while (!(await connects(httpsPort)) || !(await connects(httpsPort6, '::1'))) {
    if (child.exitCode !== null || Date.now() - started > kHungStartMs) {
      child.kill('SIGKILL');
      throw new Error(`nginx did not start:\n${log()}`);
    }
    await sleep(50);
  }
  return { child, base: `https://127.0.0.1:${httpsPort}/`, httpPort, base6: `https://[::1]:${httpsPort6}/`, httpPort6 };
}

// What nginx passes on: an upstream that answers with the request's head and body size.
async function checkForwarding(nginx, work, ca) {
  const echo = http.createServer((req, res) => {
    let size = 0;
    req.on('data', (c) => { size += c.length; });
    req.on('end', () => res.end(JSON.stringify({ headers: req.headers, size })));
  });
  await new Promise((r) => echo.listen(0, '127.0.0.1', r));
  const proxy = await startNginx(nginx, work, 'echo', [echo.address().port]);
  try {
    const agent = new https.Agent({ ca, localAddress: '127.0.0.9' });
    const seen = JSON.parse((await request(agent, proxy.base, {
      headers: { 'X-Forwarded-For': '203.0.113.7, 198.51.100.1', 'X-Real-IP': '203.0.113.7' } })).body);
    check(seen.headers['x-forwarded-for'] === '127.0.0.9',
          `X-Forwarded-For is the client's address only (${seen.headers['x-forwarded-for']})`);
    check(seen.headers.host === '127.0.0.1' && seen.headers['x-forwarded-proto'] === 'https',
          `Host and X-Forwarded-Proto are passed on (${seen.headers.host}, ${seen.headers['x-forwarded-proto']})`);
    const agent6 = new https.Agent({ ca, localAddress: '::1' });
    const seen6 = JSON.parse((await request(agent6, proxy.base6, { headers: { 'X-Forwarded-For': '203.0.113.7' } })).body);
    agent6.destroy();
    check(seen6.headers['x-forwarded-for'] === '::1',
          `over IPv6 X-Forwarded-For is the client's IPv6 address (${seen6.headers['x-forwarded-for']})`);
    const limit = 64 * 1024;
    const atLimit = await request(agent, proxy.base, { method: 'POST', body: 'x'.repeat(limit) });
    const over = await request(agent, proxy.base, { method: 'POST', body: 'x'.repeat(limit + 1) });
    check(atLimit.status === 200 && JSON.parse(atLimit.body).size === limit && over.status === 413,
          `a body of 64 KiB is passed on, one byte more is refused (${atLimit.status}, ${over.status})`);
    agent.destroy();
  } finally {
    await stop(proxy.child, 'SIGQUIT');
    echo.close();
  }
}

// The site's TLS as testssl.sh sees it, and the site with OCSP stapling as nginx reads it.
async function checkTls(nginx, work, base) {
  const { faults, noClient } = scanTls(new URL(base).host);
  for (const fault of faults) console.log(`not ok - ${fault}`);
  check(!faults.length, 'testssl.sh: no weak or CBC suite, forward secrecy for every client, nothing (potentially) ' +
                        'vulnerable, no session tickets; the self-signed certificate\'s findings only');
  console.log(`# clients that cannot connect: ${noClient.join(', ')}`);

  // The test certificate names no OCSP responder: nginx accepts the site and says so (nginx -t
  // binds the listen addresses too).
  const dir = join(work, 'stapling');
  mkdirSync(dir);
  const certificate = join(work, 'certificate.pem');
  const site = execFileSync(join(root, 'scripts/nginx-config'),
                            ['--certificate', certificate, '--key', join(work, 'key.pem'), '--backend', '127.0.0.1:1',
                             '--https-listen', `127.0.0.1:${await freePort()}`,
                             '--http-listen', `127.0.0.1:${await freePort()}`,
                             '--stapling', certificate, '--resolver', '127.0.0.1'], { encoding: 'utf8' });
  writeFileSync(join(dir, 'site.conf'), site);
  writeFileSync(join(dir, 'nginx.conf'), `pid ${join(dir, 'nginx.pid')};\nevents {}\n` +
                                         `http { access_log off; include ${join(dir, 'site.conf')}; }\n`);
  const t = spawnSync(nginx, ['-t', '-p', `${dir}/`, '-c', join(dir, 'nginx.conf'), '-e', join(dir, 'error.log')],
                      { encoding: 'utf8' });
  const plain = readFileSync(join(work, 'nginx', 'natal-server.conf'), 'utf8');
  check(t.status === 0 && /^\s*ssl_stapling_verify on;$/m.test(site) && !/^\s*(ssl_stapling|resolver)\b/m.test(plain) &&
        /"ssl_stapling" ignored, no OCSP responder URL/.test(t.stderr),
        `stapling only with --stapling, and nginx reads that site (${t.status}: ${t.stderr.trim().split('\n')[0]})`);
}

async function main() {
  const build = option('--build');
  const dataDir = option('--data');
  const server = join(build, 'web/host/natal-server');
  const sentenceTool = [join(build, 'web/print_sentence'), join(build, 'tools/print_sentence')].find(existsSync);
  if (!existsSync(server) || !sentenceTool) throw new Error(`natal-server or print_sentence is not built in ${build}`);
  const nginx = onPath('nginx', ['/usr/sbin', '/sbin']);
  const openssl = onPath('openssl');
  const work = mkdtempSync(join(tmpdir(), 'natal-nginx-'));
  // As root the workers run as nobody and must reach their temporary folders.
  if (process.getuid() === 0) chmodSync(work, 0o755);
  const backends = [];
  let proxy = null;
  try {
    execFileSync(openssl, ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '2', '-subj', '/CN=127.0.0.1',
                           '-addext', 'subjectAltName=IP:127.0.0.1,IP:::1', '-keyout', join(work, 'key.pem'),
                           '-out', join(work, 'certificate.pem')], { stdio: ['ignore', 'ignore', 'pipe'] });
    const ca = readFileSync(join(work, 'certificate.pem'));
    for (const n of [1, 2]) {
      const hostDir = join(work, `host${n}`);
      mkdirSync(hostDir);
      backends.push(await startServer(server, dataDir, hostDir));
    }

    checkListenAddresses(nginx, work);
    await checkForwarding(nginx, work, ca);
    const front = await startNginx(nginx, work, 'nginx', backends.map((b) => b.port));
    proxy = front.child;
    const { base, httpPort, base6, httpPort6 } = front;
    console.log(`nginx on ${base} in front of natal-server on ports ${backends.map((b) => b.port).join(', ')}`);

    const redirect = await request(undefined, `http://127.0.0.1:${httpPort}/`);
    check(redirect.status === 301 && /^https:\/\//.test(redirect.headers.location || ''),
          `plain HTTP is sent to HTTPS (${redirect.status} ${redirect.headers.location})`);
    const redirect6 = await request(undefined, `http://[::1]:${httpPort6}/`);
    check(redirect6.status === 301 && /^https:\/\//.test(redirect6.headers.location || ''),
          `plain HTTP over IPv6 is sent to HTTPS (${redirect6.status} ${redirect6.headers.location})`);

    // Visitors of their own addresses until both processes hold sessions: at least 6, at most 40
    // (the consistent hash of the ports drawn for this run decides how the addresses fall), and
    // one over IPv6, whose address nginx forwards.
    const held = backends.map(() => 0);
    let visitors = 0;
    const visitor = async (site, local, year) => {
      const { path, sentence } = await visit(site, ca, local, year, sentenceTool, dataDir);
      // The session lives in exactly one process: the one nginx sent every request of it to.
      const holders = [];
      for (const [i, b] of backends.entries())
        if ((await request(undefined, `http://127.0.0.1:${b.port}${path}`)).status === 200) holders.push(i);
      if (holders.length !== 1) throw new Error(`${local}: the session is held by ${holders.length} processes`);
      ++held[holders[0]];
      ++visitors;
      console.log(`ok - ${local}: list chain and "Calculate!" through nginx on process ${holders[0] + 1}: ${sentence}`);
    };
    await visitor(base6, '::1', 1949);
    for (let host = 2; host < 42 && (visitors < 7 || held.some((h) => h === 0)); ++host)
      await visitor(base, `127.0.0.${host}`, 1950 + host);
    check(held.every((h) => h > 0), `both processes served sessions (${held.join(' and ')} of ${visitors} addresses)`);

    // A burst of POSTs from one address: nginx answers those past its burst with 429 at once,
    // while another address is served.
    {
      const post = { method: 'POST', body: 'IWComboBox2=0&IW_TRIGGER=IWComboBox2' };
      const flooder = new https.Agent({ keepAlive: true, ca, localAddress: '127.0.0.200', maxSockets: 150 });
      const other = new https.Agent({ keepAlive: true, ca, localAddress: '127.0.0.201' });
      try {
        const url = new URL((await request(flooder, base)).headers.location, base).toString();
        const otherUrl = new URL((await request(other, base)).headers.location, base).toString();
        const [answers, visitor] = await Promise.all([
          Promise.all(Array.from({ length: 150 }, () => request(flooder, url, post))),
          request(other, otherUrl, post),
        ]);
        const served = answers.filter((a) => a.status === 200).length;
        const cut = answers.filter((a) => a.status === 429).length;
        check(served > 0 && cut > 0 && served + cut === answers.length,
              `a burst of ${answers.length} POSTs from one address: ${served} served, ${cut} cut with 429`);
        check(visitor.status === 200, `another address's POST is served meanwhile (${visitor.status})`);
      } finally {
        flooder.destroy();
        other.destroy();
      }
    }

    const browser = spawnSync(process.execPath, [join(here, 'browser_test.mjs'), '--build', build, '--data', dataDir,
                                                 '--screenshot', join(build, 'browser-test-nginx.png'), '--url', base],
                              { stdio: 'inherit' });
    check(browser.status === 0, 'the browser test passes through nginx over HTTPS');

    // The scan looks at nginx's TLS alone, the same for every build: NATAL_TLS_SCAN=0 leaves it out.
    if (process.env.NATAL_TLS_SCAN === '0') console.log('# TLS scan left out (NATAL_TLS_SCAN=0)');
    else await checkTls(nginx, work, base);

    const code = await stop(proxy, 'SIGQUIT');
    proxy = null;
    check(code === 0, `nginx ended cleanly (${code})`);
    for (const [i, b] of backends.entries()) {
      const end = await stop(b.child);
      check(end === 0 && existsSync(join(b.hostDir, 'Portfolio.pdl')),
            `process ${i + 1} ended with ${end} on SIGTERM and saved Portfolio.pdl`);
    }
    backends.length = 0;
  } finally {
    if (proxy) await stop(proxy, 'SIGTERM');
    for (const b of backends) await stop(b.child, 'SIGKILL');
    rmSync(work, { recursive: true, force: true });
  }
}

main().then(() => console.log('nginx test: passed'), (e) => {
  console.error(`nginx test: FAILED: ${e.message}`);
  process.exit(1);
});
