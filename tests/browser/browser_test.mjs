// End-to-end test of the birth-data page in a real browser: Debian's chromium driven by
// playwright-core. Starts natal-server on an ephemeral port with the demo data, chooses a region,
// a country and a town, presses "Calculate!" and compares the sentence with the one the form
// gives in-process (print_sentence) for the same fields; saves a screenshot.
//
//   node browser_test.mjs --build BUILD_DIR --data DATA_DIR --screenshot FILE [--url BASE_URL]
//
// With --url the page is opened there (a host already running with DATA_DIR, for example behind
// a reverse proxy; a certificate the browser does not know is accepted) instead of on a server of
// its own.

import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync, statSync, accessSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, delimiter } from 'node:path';
import { chromium } from 'playwright-core';

function option(name) {
  const i = process.argv.indexOf(name);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing ${name}`);
  return process.argv[i + 1];
}

function optionalOption(name) {
  return process.argv.includes(name) ? option(name) : null;
}

function firstBuilt(build, candidates) {
  for (const c of candidates) if (existsSync(join(build, c))) return join(build, c);
  throw new Error(`none of ${candidates.join(', ')} in ${build}`);
}

function chromiumOnPath() {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const file = join(dir, name);
      try {
        accessSync(file, constants.X_OK);
        if (statSync(file).isFile()) return file;
      } catch {}
    }
  }
  throw new Error('chromium is not on PATH (Debian package "chromium")');
}

function check(condition, message) {
  if (!condition) throw new Error(message);
  console.log(`ok - ${message}`);
}

// Starts the server with room for the test's few sessions; resolves with the child and its base
// URL once it listens. The timer only ends a start that hangs.
function startServer(program, dataDir, hostDir) {
  return new Promise((resolve, reject) => {
    const child = spawn(program, ['--port', '0', '--data-dir', dataDir, '--host-dir', hostDir, '--max-sessions', '1000',
                                  '--max-sessions-per-address', '100', '--session-timeout', '600'],
                        { stdio: ['ignore', 'pipe', 'inherit'] });
    let out = '';
    const timer = setTimeout(() => reject(new Error(`natal-server did not start: ${out}`)), 300000);
    child.stdout.on('data', (chunk) => {
      out += chunk;
      const m = out.match(/listening on (http:\/\/127\.0\.0\.1:\d+\/)/);
      if (m) {
        clearTimeout(timer);
        resolve({ child, url: m[1] });
      }
    });
    child.on('exit', (code) => reject(new Error(`natal-server ended with ${code}: ${out}`)));
  });
}

function stopServer(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve(child.exitCode);
    child.removeAllListeners('exit');
    child.on('exit', (code) => resolve(code));
    child.kill('SIGTERM');
  });
}

// Selects a list item by the start of its text; the list submits the form on change.
async function choose(page, list, prefix) {
  const value = await page.$eval(`#${list}`, (select, p) => {
    const o = [...select.options].find((o) => o.value !== '-1' && o.textContent.startsWith(p));
    return o ? o.value : null;
  }, prefix);
  if (value === null) throw new Error(`${list} has no item ${prefix}`);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.selectOption(`#${list}`, value)]);
}

const items = (page, list) => page.$$eval(`#${list} option`, (os) => os.filter((o) => o.value !== '-1').map((o) => o.textContent));

async function main() {
  const build = option('--build');
  const dataDir = option('--data');
  const screenshot = option('--screenshot');
  const givenUrl = optionalOption('--url');
  const sentenceTool = firstBuilt(build, ['web/print_sentence', 'tools/print_sentence']);
  let child = null, url = givenUrl, hostDir = null;
  if (!givenUrl) {
    hostDir = mkdtempSync(join(tmpdir(), 'natal-browser-'));
    ({ child, url } = await startServer(firstBuilt(build, ['web/host/natal-server']), dataDir, hostDir));
  }
  let browser;
  try {
    browser = await chromium.launch({
      executablePath: chromiumOnPath(),
      headless: true,
      args: ['--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
             '--no-first-run'],
      timeout: 300000,
    });
    const page = await browser.newPage({ viewport: { width: 760, height: 460 }, ignoreHTTPSErrors: givenUrl !== null });
    // Waits end with the awaited event; the bound only ends a hung run, not a slow machine's.
    page.setDefaultTimeout(300000);
    const alerts = [];
    page.on('dialog', async (d) => { alerts.push(d.message()); await d.dismiss(); });
    // The page's own scripts and styles must satisfy its Content-Security-Policy.
    const violations = [];
    page.on('console', (m) => { if (/Content Security Policy/i.test(m.text())) violations.push(m.text()); });
    await page.exposeFunction('natalViolation', (v) => violations.push(v));
    await page.addInitScript(() => document.addEventListener('securitypolicyviolation',
        (e) => window.natalViolation(`${e.violatedDirective} ${e.blockedURI}`)));

    await page.goto(url, { waitUntil: 'load' });
    check(/\/EXEC\/[0-9a-f]{32}$/.test(page.url()), `the session is in the URL (${page.url()})`);
    check(await page.textContent('#IWButton1') === 'Calculate!', 'the page shows the "Calculate!" button');
    check((await page.$eval('#IWComboBox2', (s) => s.options[s.selectedIndex].textContent)) === '-- No Selection --',
          'the region list starts without a selection');

    // Date and time are typed; they travel with the next submit of a list.
    await page.fill('#IWEdit4', '1990');
    await page.selectOption('#IWComboBox1', { label: 'June' });
    await page.fill('#IWEdit2', '15');
    await page.fill('#IWEdit3', '9:30');
    await page.selectOption('#IWComboBox8', { label: 'AM' });

    await choose(page, 'IWComboBox2', 'America');
    check((await items(page, 'IWComboBox3')).includes('United States'), 'the region fills the country list');
    check((await items(page, 'IWComboBox4')).length === 0, 'the town list is empty');
    check(await page.inputValue('#IWEdit4') === '1990', 'the typed year came back with the page');
    await choose(page, 'IWComboBox3', 'United States');
    check((await items(page, 'IWComboBox4')).some((t) => t.startsWith('New York')), 'the country fills the town list');
    await choose(page, 'IWComboBox4', 'New York');
    const lat = await page.inputValue('#IWEdit1'), lon = await page.inputValue('#IWEdit6');
    const zone = await page.inputValue('#IWEdit7');
    check(lat === '40.4251' && lon === '74.0023' && zone === '4.0000',
          `the town fills latitude, longitude and zone (${lat}, ${lon}, ${zone})`);
    const hemispheres = await Promise.all(['#IWComboBox12', '#IWComboBox13', '#IWComboBox14'].map(
        (id) => page.$eval(id, (s) => s.options[s.selectedIndex].textContent)));
    check(hemispheres.join(' ') === 'N W W', `the hemispheres follow the town (${hemispheres.join(' ')})`);

    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#IWButton1')]);
    const sentence = await page.textContent('#IWLabel7');
    check(/^(Congratulations! )?Your chart corresponds by [ \d]\d{1,2}\.\d\d% \(0-100 scale used\)$/.test(sentence),
          `"Calculate!" shows the sentence: ${sentence}`);
    check(alerts.length === 0, `no alert (${alerts.join('; ')})`);

    const fields = [];
    for (const id of ['IWEdit4', 'IWEdit2', 'IWEdit3', 'IWEdit1', 'IWEdit6', 'IWEdit7'])
      fields.push(`${id}=${await page.inputValue(`#${id}`)}`);
    for (const id of ['IWComboBox1', 'IWComboBox8', 'IWComboBox12', 'IWComboBox13', 'IWComboBox14'])
      fields.push(`${id}=${await page.$eval(`#${id}`, (s) => s.value)}`);
    const expected = execFileSync(sentenceTool, [dataDir, ...fields], { encoding: 'utf8' }).replace(/\n$/, '');
    check(sentence === expected, `the percentage is the in-process one (${fields.join(' ')})`);

    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#IWButton1')]);
    check(await page.textContent('#IWLabel7') === sentence, 'a second click gives the same sentence');
    check(violations.length === 0, `no Content-Security-Policy violation (${violations.join('; ')})`);
    await page.screenshot({ path: screenshot, fullPage: true });
    console.log(`screenshot: ${screenshot}`);
  } finally {
    if (browser) await browser.close();
    if (child) {
      const code = await stopServer(child);
      const saved = existsSync(join(hostDir, 'Portfolio.pdl'));
      rmSync(hostDir, { recursive: true, force: true });
      if (code !== 0) throw new Error(`natal-server ended with ${code} on SIGTERM`);
      check(saved, 'the server saved Portfolio.pdl on SIGTERM');
    }
  }
}

main().then(() => console.log('browser test: passed'), (e) => {
  console.error(`browser test: FAILED: ${e.message}`);
  process.exit(1);
});
