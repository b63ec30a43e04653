// A TLS scan of the nginx site with Debian's testssl.sh, judged from its JSON findings: protocols,
// cipher categories, forward secrecy, server defaults, vulnerabilities, every cipher offered and
// the client simulations (about a minute).
//
//   node tls_scan.mjs ADDR:PORT      (or scanTls() from the nginx test)

import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, accessSync, constants } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, delimiter } from 'node:path';
import { fileURLToPath } from 'node:url';

// What a self-signed test certificate of two days shows, and the scanner's own notes; any other
// finding above OK or INFO fails the scan.
export const expectedFindings = new Map([
  ['cert_chain_of_trust', /self signed/],
  ['cert_expirationStatus', /expires < 30 days/],
  ['cert_notAfter', /^\d{4}-\d\d-\d\d /],
  ['cert_revocation', /Neither CRL nor OCSP URI provided/],
  // Debian's OpenSSL has no GOST engine: about the scanner, not the site.
  ['engine_problem', /No engine or GOST support/],
  // testssl.sh 3.0.8 often cannot finish its TLS 1.3 resumption check (its s_client leaves before
  // the post-handshake ticket); resumption is not judged, the ticket extension is.
  ['sessionresumption_ticket', /connect problem/],
  ['sessionresumption_ID', /connect problem/],
]);

// The sections scanned: the run must have produced each of these findings.
const requiredIds = ['TLS1_2', 'TLS1_3', 'cipherlist_AVERAGE', 'PFS', 'TLS_extensions', 'cert_chain_of_trust',
                     'heartbleed', 'LUCKY13', 'scanTime'];

function findTestssl() {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['testssl', 'testssl.sh']) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {}
    }
  }
  throw new Error('testssl.sh is not on PATH (scripts/setup installs it)');
}

// A suite with forward secrecy: every TLS 1.3 suite, (EC)DHE key exchange in TLS 1.2.
const forwardSecret = (protocol, cipher) => protocol === 'TLSv1.3' || /^(ECDHE|DHE|EDH)-/.test(cipher);

// The faults in a list of testssl.sh findings, one line each, and the clients that cannot connect.
export function judge(findings) {
  const faults = [];
  const byId = new Map();
  for (const f of findings) byId.set(f.id, f);
  for (const id of requiredIds) if (!byId.has(id)) faults.push(`no finding ${id}: the scan did not run through`);
  for (const prefix of ['cipher_x', 'clientsimulation-'])
    if (!findings.some((f) => f.id.startsWith(prefix))) faults.push(`no finding ${prefix}*: the scan did not run through`);

  for (const id of ['SSLv2', 'SSLv3', 'TLS1', 'TLS1_1'])
    if (byId.has(id) && !/^not offered/.test(byId.get(id).finding)) faults.push(`${id}: ${byId.get(id).finding}`);
  for (const id of ['TLS1_2', 'TLS1_3'])
    if (byId.has(id) && !/^offered/.test(byId.get(id).finding)) faults.push(`${id}: ${byId.get(id).finding}`);

  const noClient = [];
  for (const f of findings) {
    const { id, severity, finding } = f;
    const before = faults.length;
    // Every weak category, the obsolete CBC suites ("AVERAGE") among them, is not offered.
    if (id.startsWith('cipherlist_') && id !== 'cipherlist_STRONG' && finding !== 'not offered')
      faults.push(`${id} (weak suites): ${finding}`);
    // An offered suite: "xc02f ECDHE-RSA-AES128-GCM-SHA256 ECDH 253 AESGCM 128 TLS_ECDHE_...".
    if (/^cipher_x[0-9a-f]+$/.test(id)) {
      const m = finding.match(/^x[0-9a-f]+\s+(\S+)\s+(\S+)(?: \d+)?\s+(\S+)/);
      if (!m || !/^(ECDH|DH)$/.test(m[2]) || !/^(AESGCM|ChaCha20)$/.test(m[3]))
        faults.push(`suite offered without ECDHE/DHE and AES-GCM or ChaCha20-Poly1305: ${finding}`);
    }
    if (id.startsWith('clientsimulation-')) {
      const m = finding.match(/^(TLSv1\.[23]) (\S+)/);
      if (finding === 'No connection') noClient.push(id.slice('clientsimulation-'.length));
      else if (!m || !forwardSecret(m[1], m[2])) faults.push(`${id}: ${finding}, No FS`);
    }
    if (/vulnerable/i.test(finding) && !/not vulnerable/i.test(finding)) faults.push(`${id}: ${finding}`);
    if (id === 'TLS_extensions' && /session ticket/i.test(finding)) faults.push(`session tickets offered: ${finding}`);
    // Anything else testssl.sh rates LOW or worse, or warns of (a check it could not make).
    if (faults.length === before && !['OK', 'INFO', 'DEBUG'].includes(severity)) {
      const expected = expectedFindings.get(id);
      if (!expected || !expected.test(finding)) faults.push(`${id} (${severity}): ${finding}`);
    }
  }
  return { faults, noClient };
}

// Scans address (ADDR:PORT) with testssl.sh and judges its findings.
export function scanTls(address) {
  const testssl = findTestssl();
  const dir = mkdtempSync(join(tmpdir(), 'natal-tls-scan-'));
  try {
    const json = join(dir, 'findings.json');
    // The sections above, without the server's cipher order (the site leaves the choice to the
    // client) and the HTTP headers (not TLS); no DNS, no OCSP or CRL queries to the outside; waits
    // for a reply far above what loopback needs.
    const run = spawnSync(testssl, ['--quiet', '--color', '0', '--warnings', 'off', '--nodns', 'none',
                                    '-p', '-s', '-f', '-S', '-U', '-c', '-e', '--jsonfile', json, address],
                          { cwd: dir, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'],
                            env: { ...process.env, HEADER_MAXSLEEP: '30', MAX_WAITSOCK: '30' } });
    let findings;
    try {
      findings = JSON.parse(readFileSync(json, 'utf8'));
    } catch (e) {
      throw new Error(`testssl.sh gave no findings (${run.status}): ${e.message}\n${run.stdout}${run.stderr}`);
    }
    return judge(findings);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const address = process.argv[2];
  if (!address) {
    console.error('usage: node tls_scan.mjs ADDR:PORT');
    process.exit(2);
  }
  const { faults, noClient } = scanTls(address);
  for (const fault of faults) console.log(`not ok - ${fault}`);
  console.log(`clients without a connection: ${noClient.join(', ')}`);
  process.exit(faults.length ? 1 : 0);
}
