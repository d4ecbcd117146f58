// The generated pages as a browser shows them, checked for accessibility: axe-core's rules on
// colour contrast and keyboard use, the contrast of text over gradients (which axe leaves
// undecided), and the grid rows opened from the keyboard.
//
//   node site_accessibility.cjs <playwright-core dir> <axe-core dir> <pages dir> <site dir> <page>...
// Each <page> is "file.html=Name.asp" (the file saved from the page served as Name.asp). One line
// per failure; exit code 1 when any failed.
'use strict';
const path = require('path');
const fs = require('fs');

const [playwrightDir, axeDir, pagesDir, siteDir, ...pages] = process.argv.slice(2);
const BASE = 'http://sito.test/';
const failures = [];
const fail = (where, text) => failures.push(`${where}: ${text}`);

// Opens `file` served as BASE + `name`; the site's own files (pictures, scripts) are served from
// the site folder, any other request is recorded and answered with an empty page.
async function open(browser, file, name) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    const html = fs.readFileSync(path.join(pagesDir, file));
    const requests = [];
    await page.route('**/*', async (route) => {
        const req = route.request();
        const url = new URL(req.url());
        if (req.url() === BASE + name && req.method() === 'GET' && !requests.length)
            return route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: html });
        const local = path.join(siteDir, decodeURIComponent(url.pathname));
        if (req.method() === 'GET' && /\.(jpg|png|ico|js|css)$/i.test(url.pathname) && fs.existsSync(local))
            return route.fulfill({ status: 200, body: fs.readFileSync(local) });
        if (!/\.(jpg|png|ico|js|css)$/i.test(url.pathname))
            requests.push({ url: req.url(), method: req.method(), body: req.postData() || '' });
        return route.fulfill({ status: 404, body: '' });
    });
    page.on('dialog', (d) => d.dismiss());
    await page.goto(BASE + name);
    await page.waitForLoadState('load');
    return { context, page, requests };
}

// axe-core's violations of contrast and keyboard use.
async function axeCheck(page, where) {
    await page.addScriptTag({ path: path.join(axeDir, 'axe.min.js') });
    const result = await page.evaluate(async () =>
        // eslint-disable-next-line no-undef
        axe.run(document, { resultTypes: ['violations', 'incomplete'] }));
    for (const v of result.violations) {
        // The rules of WCAG A and AA on colour and keyboard (best practices such as landmarks
        // are not asked of these pages).
        if (!v.tags.some((t) => t === 'cat.color' || t === 'cat.keyboard')) continue;
        if (!v.tags.some((t) => /^wcag2\d*aa?$/.test(t))) continue;
        for (const n of v.nodes)
            fail(where, `${v.id}: ${n.target.join(' ')}: ${n.failureSummary.replace(/\s+/g, ' ')}`);
    }
    // Text whose contrast axe could not decide: over a picture it must have a box of its own.
    for (const v of result.incomplete) {
        if (v.id !== 'color-contrast') continue;
        for (const n of v.nodes) {
            const why = (n.any[0] && n.any[0].data && n.any[0].data.messageKey) || '';
            if (why === 'bgImage' || why === 'bgOverlap')
                fail(where, `contrast over a picture: ${n.target.join(' ')}: ${n.html.slice(0, 120)}`);
        }
    }
}

// Text over a gradient: its colour against every colour of the gradient (axe leaves these
// undecided). 4.5:1, or 3:1 for large text.
async function gradientCheck(page, where) {
    const bad = await page.evaluate(() => {
        const rgb = (s) => (s.match(/rgba?\([^)]*\)/g) || []).map((c) => c.match(/[\d.]+/g).map(Number));
        const lum = ([r, g, b]) => {
            const f = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * f(r) + 0.7152 * f(g) + 0.0722 * f(b);
        };
        const ratio = (a, b) => { const x = lum(a), y = lum(b); return (Math.max(x, y) + 0.05) / (Math.min(x, y) + 0.05); };
        const out = [];
        for (const el of document.querySelectorAll('body *')) {
            const own = [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim()) ||
                (el.tagName === 'INPUT' && /^(button|submit|reset)$/i.test(el.type) && el.value);
            if (!own) continue;
            const cs = getComputedStyle(el);
            if (cs.visibility === 'hidden' || cs.display === 'none' || !el.getClientRects().length) continue;
            if (el.closest(':disabled')) continue; // inactive controls are exempt, as in axe
            let bg = null;
            for (let a = el; a && a !== document.documentElement; a = a.parentElement) {
                const s = getComputedStyle(a);
                if (s.backgroundImage.includes('gradient')) { bg = rgb(s.backgroundImage); break; }
                const c = rgb(s.backgroundColor)[0];
                if (c && (c.length < 4 || c[3] > 0.9)) break; // a plain box of its own: axe's business
            }
            if (!bg || !bg.length) continue;
            const fg = rgb(cs.color)[0];
            const size = parseFloat(cs.fontSize), bold = Number(cs.fontWeight) >= 700;
            const need = size >= 24 || (bold && size >= 18.66) ? 3 : 4.5;
            const worst = Math.min(...bg.map((c) => ratio(fg, c)));
            if (worst < need)
                out.push(`${el.tagName.toLowerCase()}${el.id ? '#' + el.id : ''}${el.className ? '.' + String(el.className).split(' ').join('.') : ''} "${(el.textContent || el.value).trim().slice(0, 40)}" ${worst.toFixed(2)}:1`);
        }
        return out;
    });
    for (const b of bad) fail(where, `text over a gradient below contrast: ${b}`);
}

// The grid's rows from the keyboard: Tab reaches a row's own button and Enter opens the record.
async function rowFromKeyboard(page, requests, where, selector, expectRequest) {
    const count = await page.$$eval(selector, (b) => b.length);
    if (!count) { fail(where, `no row button (${selector})`); return; }
    for (let i = 0; i < 200; i++) {
        await page.keyboard.press('Tab');
        if (await page.evaluate((sel) => document.activeElement && document.activeElement.matches(sel), selector)) break;
    }
    if (!(await page.evaluate((sel) => document.activeElement && document.activeElement.matches(sel), selector))) {
        fail(where, 'Tab never reaches a row button');
        return;
    }
    const before = requests.length;
    await page.keyboard.press('Enter');
    for (let i = 0; i < 40 && requests.length === before; i++) await new Promise((r) => setTimeout(r, 50));
    const req = requests[before];
    if (!req) fail(where, 'Enter on the row button opened nothing');
    else if (!expectRequest(req)) fail(where, `Enter on the row button sent ${req.method} ${req.url} ${req.body}`);
}

(async () => {
    const { chromium } = require(playwrightDir);
    const browser = await chromium.launch({
        executablePath: process.env.ZOLVENT_CHROMIUM || '/usr/bin/chromium',
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'],
    });
    try {
        for (const entry of pages) {
            const [file, name, kind] = entry.split('=');
            const { context, page, requests } = await open(browser, file, name);
            try {
                await axeCheck(page, file);
                await gradientCheck(page, file);
                if (kind === 'grid')
                    await rowFromKeyboard(page, requests, file, 'table.griglia td.apri-riga button',
                        (r) => /[?&]riga=/.test(r.url));
                if (kind === 'single')
                    await rowFromKeyboard(page, requests, file, 'table.grid button.btn-apri',
                        (r) => r.method === 'POST' && /(^|&)azione=edit(&|$)/.test(r.body));
            } catch (e) {
                fail(file, String(e && e.stack || e));
            }
            await context.close();
        }
    } finally {
        await browser.close();
    }
    for (const f of failures) console.log(f);
    process.exit(failures.length ? 1 : 0);
})();
