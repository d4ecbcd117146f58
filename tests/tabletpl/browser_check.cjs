// Loads pages rendered by the VBScript runner in headless Chromium and checks their client
// scripts: no script errors, and what cambiaRighe, toggleVistaGriglia, selezionaRiga,
// selezionaTutti and the action buttons do.
//
//   node browser_check.cjs <playwright-core dir> <pages dir> <checks...>
//
// Each check names a page file of <pages dir> and what to do with it (see `checks` below).
// The pages are served as http://sito.test/<Page>.asp; every other request is recorded and
// answered with an empty page. Prints one line per failure; exit code 1 when any failed.
'use strict';
const { BASE, fail, expectEq, navigations, waitForNavigation, openPage, runChecks } =
    require('../support/browser_checks.cjs');

// Opens `file` as `pageName`, recording script errors, dialogs and every other request.
const open = (browser, file, pageName) => openPage(browser, file, pageName);

function formFields(body) {
    const out = [];
    for (const [k, v] of new URLSearchParams(body)) out.push([k, v]);
    return out;
}

const checks = {
    // Form view of Clienti with a search active (campoRicerca Nome, valoreRicerca "ro").
    async form(browser, name) {
        const { context, page, state } = await open(browser, 'form.html', 'Clienti.asp');
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        // Enter in a record field does not send anything.
        await page.focus('#fld_Nome');
        await page.keyboard.press('Enter');
        await new Promise((r) => setTimeout(r, 300));
        expectEq(name, 'requests after Enter in a field', navigations(state).length, 0);
        // Salva sends the action form's fields once, with every record input.
        await page.fill('#fld_Nome', 'Nuovo & "nome"');
        await page.click('button.btn-success');
        const nav = await waitForNavigation(state);
        if (nav.length !== 1) return fail(name, `Salva made ${nav.length} requests`);
        expectEq(name, 'Salva method', nav[0].method, 'POST');
        expectEq(name, 'Salva target', nav[0].url, BASE + 'Clienti.asp');
        const fields = formFields(nav[0].body);
        const count = (k) => fields.filter(([n]) => n === k).length;
        const value = (k) => (fields.find(([n]) => n === k) || [])[1];
        expectEq(name, 'azione count', count('azione'), 1);
        expectEq(name, 'azione', value('azione'), 'salva');
        expectEq(name, 'nav', value('nav'), '');
        expectEq(name, 'isNew count', count('isNew'), 1);
        expectEq(name, 'token count', count('token'), 1);
        expectEq(name, 'campoRicerca', value('campoRicerca'), 'Nome');
        expectEq(name, 'valoreRicerca', value('valoreRicerca'), 'ro');
        expectEq(name, 'fld_Nome', value('fld_Nome'), 'Nuovo & "nome"');
        for (const f of ['fld_ID', 'fld_Attivo', 'fld_Eta', 'fld_Note', 'chiave', 'valori'])
            expectEq(name, `${f} count`, count(f), 1);
        expectEq(name, 'chiave', value('chiave'), '1');
        expectEq(name, 'conferma', value('conferma'), '');
        await context.close();
        // Cancella asks first; confirmed, it posts the shown record's key with the confirmation.
        const again = await open(browser, 'form.html', 'Clienti.asp');
        await again.page.click('button.btn-danger:not(.btn-header)');
        const del = await waitForNavigation(again.state);
        expectEq(name, 'Cancella dialog', again.state.dialogs.map((d) => d.message).join('|'), 'Cancellare il record?');
        if (del.length !== 1) fail(name, `Cancella made ${del.length} requests`);
        else {
            const f = new URLSearchParams(del[0].body);
            expectEq(name, 'Cancella azione', f.get('azione'), 'cancella');
            expectEq(name, 'Cancella conferma', f.get('conferma'), '1');
            expectEq(name, 'Cancella chiave', f.get('chiave'), '1');
        }
        await again.context.close();
    },

    // The toggle button keeps the search; the next-record image button posts nav=next.
    async toggle(browser, name) {
        let { context, page, state } = await open(browser, 'form.html', 'Clienti.asp');
        await page.click('#btnVistaGriglia');
        let nav = await waitForNavigation(state);
        expectEq(name, 'toggle target', nav.length ? nav[0].url : '', BASE + 'Clienti.asp?toggleGriglia=1&campoRicerca=Nome&valoreRicerca=ro');
        await context.close();
        ({ context, page, state } = await open(browser, 'form.html', 'Clienti.asp'));
        await page.click('input[alt="Avanti"]');
        nav = await waitForNavigation(state);
        if (nav.length !== 1) fail(name, `Avanti made ${nav.length} requests`);
        else {
            const fields = new URLSearchParams(nav[0].body);
            expectEq(name, 'Avanti nav', fields.get('nav'), 'next');
            expectEq(name, 'Avanti azione', fields.get('azione'), '');
        }
        await context.close();
        ({ context, page, state } = await open(browser, 'form.html', 'Clienti.asp'));
        await page.click('.btn-cancella-ricerca');
        nav = await waitForNavigation(state);
        expectEq(name, 'cancellaRicerca target', nav.length ? nav[0].url : '', BASE + 'Clienti.asp');
        await context.close();
    },

    // Grid view of Clienti with the same search: cambiaRighe.
    async righe(browser, name) {
        for (const bad of ['abc', '0', '501', '']) {
            const { context, page, state } = await open(browser, 'grid.html', 'Clienti.asp');
            expectEq(name, 'script errors', state.errors.join(' | '), '');
            await page.fill('#txtRighe', bad);
            await page.click('text=Righe da visualizzare');
            await new Promise((r) => setTimeout(r, 200));
            expectEq(name, `alert for "${bad}"`, state.dialogs.map((d) => d.message).join('|'),
                'Inserire un numero di righe compreso tra 1 e 500.');
            expectEq(name, `focus after "${bad}"`, await page.evaluate(() => document.activeElement && document.activeElement.id), 'txtRighe');
            expectEq(name, `requests after "${bad}"`, navigations(state).length, 0);
            await context.close();
        }
        let { context, page, state } = await open(browser, 'grid.html', 'Clienti.asp');
        await page.fill('#txtRighe', '25');
        await page.click('text=Righe da visualizzare');
        let nav = await waitForNavigation(state);
        expectEq(name, 'cambiaRighe target', nav.length ? nav[0].url : '', BASE + 'Clienti.asp?righe=25&page=1&campoRicerca=Nome&valoreRicerca=ro');
        await context.close();
        // Enter in the box does the same, without submitting the action form.
        ({ context, page, state } = await open(browser, 'grid.html', 'Clienti.asp'));
        await page.fill('#txtRighe', '30');
        await page.press('#txtRighe', 'Enter');
        nav = await waitForNavigation(state);
        await new Promise((r) => setTimeout(r, 200));
        expectEq(name, 'Enter requests', navigations(state).map((r) => r.method + ' ' + r.url).join(' | '),
            'GET ' + BASE + 'Clienti.asp?righe=30&page=1&campoRicerca=Nome&valoreRicerca=ro');
        await context.close();
        // A pager button goes to its page with the search.
        ({ context, page, state } = await open(browser, 'grid.html', 'Clienti.asp'));
        const pager = await page.$('button.btn-pag[title="Pagina successiva"]');
        if (pager) {
            await pager.click();
            nav = await waitForNavigation(state);
            expectEq(name, 'pager target', nav.length ? nav[0].url : '', BASE + 'Clienti.asp?page=2&campoRicerca=Nome&valoreRicerca=ro');
        } else fail(name, 'no "Pagina successiva" button');
        await context.close();
    },

    // Grid view of Codici: a row whose key holds an apostrophe, a backslash, a quote and < >.
    async riga(browser, name) {
        const key = process.env.TABLETPL_KEY;
        let { context, page, state } = await open(browser, 'codici.html', 'Codici.asp');
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        // An empty key does nothing.
        await page.evaluate(() => selezionaRiga(''));
        await new Promise((r) => setTimeout(r, 200));
        expectEq(name, 'requests after an empty key', navigations(state).length, 0);
        await page.click('table.griglia tbody tr:nth-child(2) td');
        let nav = await waitForNavigation(state);
        if (nav.length !== 1) fail(name, `row click made ${nav.length} requests`);
        else {
            const url = new URL(nav[0].url);
            expectEq(name, 'row target page', url.pathname, '/Codici.asp');
            expectEq(name, 'toggleGriglia', url.searchParams.get('toggleGriglia'), '1');
            expectEq(name, 'riga', url.searchParams.get('riga'), key);
        }
        await context.close();
    },

    // Ordini in grid view and one order in the form: accented and non-Latin text as written.
    async accenti(browser, name) {
        let { context, page, state } = await open(browser, 'ordini.html', 'Ordini.asp');
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        const cells = await page.$$eval('table.griglia td', (tds) => tds.map((td) => td.textContent));
        for (const v of ['Luleå', 'Münster', 'México D.F.', 'Ελληνικά €'])
            if (!cells.includes(v)) fail(name, `grid cell ${JSON.stringify(v)} missing in ${JSON.stringify(cells)}`);
        const heads = await page.$$eval('table.griglia th', (th) => th.map((x) => x.textContent));
        if (!heads.includes('Città')) fail(name, `header Città missing in ${JSON.stringify(heads)}`);
        await context.close();
        ({ context, page, state } = await open(browser, 'ordine.html', 'Ordini.asp'));
        expectEq(name, 'form value', await page.inputValue('[id="fld_Città"]'), 'Ελληνικά €');
        expectEq(name, 'form date', await page.inputValue('#fld_OrderDate'), '04/07/1996');
        expectEq(name, 'form decimal', await page.inputValue('#fld_Freight'), '32,38');
        await context.close();
    },

    // The field-configuration page of Clienti.
    async cnf(browser, name) {
        const { context, page, state } = await open(browser, 'cnf.html', 'ClientiCnf.asp');
        expectEq(name, 'script errors', state.errors.join(' | '), '');
        const ticked = () => page.$$eval('.campi-grid input[type=checkbox]', (b) => b.filter((x) => x.checked).map((x) => x.name).join(','));
        await page.click('text=Deseleziona Tutto');
        expectEq(name, 'after Deseleziona Tutto', await ticked(), '');
        await page.click('text=Seleziona tutto');
        expectEq(name, 'after Seleziona tutto', await ticked(), 'chk_ID,chk_Nome,chk_Attivo,chk_Eta,chk_Note');
        await page.evaluate(() => selezionaTutti(false));
        await page.check('#chk_Nome');
        expectEq(name, 'requests before Registra', navigations(state).length, 0);
        await page.click('button.btn-reg');
        const nav = await waitForNavigation(state);
        if (nav.length !== 1) fail(name, `Registra made ${nav.length} requests`);
        else {
            expectEq(name, 'Registra method', nav[0].method, 'POST');
            expectEq(name, 'Registra target', nav[0].url, BASE + 'ClientiCNF.asp');
            // The form token travels with the choice (its value is the session's).
            expectEq(name, 'Registra body', nav[0].body.replace(/&token=[0-9A-F]{32}/, ''), 'azioneCNF=salva&chk_Nome=1');
            expectEq(name, 'Registra token', /&token=[0-9A-F]{32}&/.test(nav[0].body), true);
        }
        await context.close();
    },
};

runChecks(checks);
