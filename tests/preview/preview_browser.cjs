// Drives a running `zolvent preview` of the Northwind site in headless Chromium, as a user does:
// the home page sends to the login, the site's own initial user logs in, the Orders page opens
// and a record is saved, the single page shows its grid; every page carries the preview's
// banner. Then what the server itself must do: static files with their types, paths outside the
// site or hidden by web.config refused, a page that brings the engine down answered with 500
// and the next request served, requests sent together all answered, a second visitor with a
// Session of its own.
//
//   node preview_browser.cjs <playwright-core dir> <base url> <user> <password> <single page>
// Prints one line per failure; exit code 1 when any failed.
'use strict';
const http = require('http');

const [playwrightDir, base, user, password, singlePage] = process.argv.slice(2);
const BANNER = 'Anteprima: le modifiche non toccano il database';
const failures = [];
const fail = (what) => failures.push(what);
const expect = (cond, what) => { if (!cond) fail(what); };

// A raw request: the path goes out exactly as written (no dot-segment removal).
function raw(path, method = 'GET') {
    const u = new URL(base);
    return new Promise((resolve, reject) => {
        const req = http.request({ host: u.hostname, port: u.port, path, method }, (res) => {
            const chunks = [];
            res.on('data', (c) => chunks.push(c));
            res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'] || '',
                                          body: Buffer.concat(chunks).toString('latin1') }));
        });
        req.on('error', reject);
        req.end();
    });
}

async function browse(browser) {
    const context = await browser.newContext();
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    page.on('dialog', (d) => d.accept());

    // Home page -> login, with the banner.
    await page.goto(base + 'Default.asp');
    expect(/Login\.asp/i.test(page.url()), `Default.asp should lead to Login.asp, got ${page.url()}`);
    expect((await page.textContent('body')).includes(BANNER), 'login page without the banner');

    // The site's own initial user.
    await page.fill('#utente', user);
    await page.fill('#password', password);
    await Promise.all([page.waitForNavigation(), page.press('#password', 'Enter')]);
    expect(/Menu\.asp/i.test(page.url()), `login should reach Menu.asp, got ${page.url()}`);

    // Orders: the first record in the form, a field changed, Salva.
    let resp = await page.goto(base + 'Orders.asp?nav=first');
    expect(resp.status() === 200, `Orders.asp status ${resp.status()}`);
    const field = '#fld_ShipCity';
    const before = await page.inputValue(field);
    expect(before.length > 0, 'Orders: no ShipCity in the form');
    await page.fill(field, 'Anteprima City');
    await Promise.all([page.waitForNavigation(), page.click('button.btn-success:has-text("Salva"):not([disabled])')]);
    const saved = await page.textContent('body');
    expect(saved.includes('Record salvato correttamente.'), 'Orders: the save was not confirmed');
    expect(saved.includes(BANNER), 'Orders: no banner after the save');
    await page.goto(base + 'Orders.asp?nav=first');
    expect(await page.inputValue(field) === 'Anteprima City', 'Orders: the saved value did not stay');

    // The single page: its grid of a saved query.
    resp = await page.goto(base + singlePage);
    expect(resp.status() === 200, `${singlePage} status ${resp.status()}`);
    expect(await page.$('table.grid') !== null, `${singlePage}: no grid`);
    expect((await page.textContent('body')).includes(BANNER), `${singlePage}: no banner`);
    expect(errors.length === 0, `script errors: ${errors.join(' | ')}`);

    // A second visitor has a Session of its own: not logged in.
    const other = await browser.newContext();
    const page2 = await other.newPage();
    await page2.goto(base + 'Orders.asp');
    expect(/Login\.asp/i.test(page2.url()), `a second visitor reached ${page2.url()} without logging in`);
    await other.close();
    await context.close();
}

async function server() {
    const js = await raw('/js/VerificaSfondo.js');
    expect(js.status === 200 && /javascript/.test(js.type), `js: ${js.status} ${js.type}`);
    const jpg = await raw('/Picture/Ricerca.jpg');
    expect(jpg.status === 200 && jpg.type === 'image/jpeg', `jpg: ${jpg.status} ${jpg.type}`);
    for (const path of ['/%2e%2e/%2e%2e/etc/passwd', '/js/../../etc/passwd', '/..%5c..%5cetc%5cpasswd']) {
        const r = await raw(path);
        expect(r.status === 403 && !r.body.includes('root:'), `${path}: ${r.status}`);
    }
    for (const path of ['/Include/Config.inc', '/App_Data/Utenti.txt', '/web.config', '/FilInc/x.inc']) {
        const r = await raw(path);
        expect(r.status === 404, `${path} should be hidden: ${r.status}`);
    }
    const crash = await raw('/Crash.asp');
    expect(crash.status === 500, `a page that brings the engine down: ${crash.status}`);
    const after = await raw('/Login.asp');
    expect(after.status === 200 && after.body.includes(BANNER), `the request after the crash: ${after.status}`);
    const together = await Promise.all(Array.from({ length: 6 }, () => raw('/Login.asp')));
    expect(together.every((r) => r.status === 200), `requests sent together: ${together.map((r) => r.status)}`);
    const put = await raw('/Login.asp', 'PUT');
    expect(put.status === 405, `PUT: ${put.status}`);
}

(async () => {
    const { chromium } = require(playwrightDir);
    const browser = await chromium.launch({
        executablePath: process.env.ZOLVENT_CHROMIUM || '/usr/bin/chromium',
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'],
    });
    try {
        await browse(browser);
    } catch (e) {
        fail(String(e && e.stack || e));
    } finally {
        await browser.close();
    }
    try {
        await server();
    } catch (e) {
        fail(String(e && e.stack || e));
    }
    for (const f of failures) console.log(f);
    process.exit(failures.length ? 1 : 0);
})();
