// The table pages built from the properties Access keeps for Northwind's tables and fields
// (labels, help, required fields, default values, validation rules, lookups, relationships),
// run under the VBScript runner on the fixture's own rows, then in headless Chromium.

#include "../support/process_run.h"
#include "asp_runner.h"

#include "core/application.h"
#include "core/recording_ui.h"
#include "generator/common/site_snapshot.h"
#include "generator/site/run.h"
#include "repository/repository.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

// Lets gtest print QString values as quoted text in failed comparisons instead of a byte dump.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace zolvent;
using namespace zolvent::asptest;
using zolvent::tests::ProcessRun;
using zolvent::tests::runProcess;

namespace {

// The fixture database path, built from the fixtures directory the build passes in as
// ZOLVENT_FIXTURES_DIR; both the import and the runner's loadAccess read it.
QString northwindFile() {
    return QStringLiteral(ZOLVENT_FIXTURES_DIR) + u"/northwind.mdb"_qs;
}

// Runs the real executable with standard error merged into its output and a 300000 ms
// (five-minute) limit. A non-zero exit or failed start is recorded as a test failure with the full
// report, but the text is returned anyway, so callers go on with whatever was printed.
QString runZolvent(const QStringList& args) {
    const ProcessRun r =
        runProcess(QStringLiteral(ZOLVENT_EXE), args, {.timeoutMs = 300000, .mergeChannels = true});
    EXPECT_EQ(r.exitCode, 0) << r.report();
    return r.text();
}

// Sets only the descriptive properties; description defaults to empty and every other FieldMeta
// member keeps its default, so a plain field carries no lookup or validation.
repo::FieldMeta field(const char16_t* name, const char16_t* caption,
                      const char16_t* description = u"") {
    repo::FieldMeta f;
    f.field = QString::fromUtf16(name);
    f.caption = QString::fromUtf16(caption);
    f.description = QString::fromUtf16(description);
    return f;
}

// Turns `f` into a lookup on `rowSource`: a table/query source bound to column 1, two columns with
// the first column's width "0", and values limited to the list. Taking and returning by value lets
// calls nest as lookup(field(...), sql).
repo::FieldMeta lookup(repo::FieldMeta f, const char16_t* rowSource) {
    f.displayControl = 111;
    f.rowSourceType = u"Table/Query"_qs;
    f.rowSource = QString::fromUtf16(rowSource);
    f.boundColumn = 1;
    f.columnCount = 2;
    f.columnWidths = u"0"_qs;
    f.limitToList = true;
    return f;
}

// Adds the required flag, default value, validation rule and its message; an empty literal leaves
// that property empty, as for Freight, which gets only the default "0".
repo::FieldMeta checked(repo::FieldMeta f, bool required, const char16_t* def, const char16_t* rule,
                        const char16_t* text) {
    f.required = required;
    f.defaultValue = QString::fromUtf16(def);
    f.validationRule = QString::fromUtf16(rule);
    f.validationText = QString::fromUtf16(text);
    return f;
}

// The properties of Orders and Order Details and the relationships as northwind.mdb holds
// them (mdb-prop northwind.mdb <table>; MSysRelationships).
repo::ProjectMeta northwindProperties() {
    // Holds properties only for Orders and Order Details; Customers, Employees, Products and
    // Shippers appear only as the referenced side of the relationships and as lookup sources.
    repo::ProjectMeta m;
    repo::TableMeta orders;
    orders.table = u"Orders"_qs;
    orders.description = u"Customer name, order date, and freight charge for each order."_qs;
    orders.fields = {
        field(u"OrderID", u"Order ID", u"Unique order number."),
        lookup(field(u"CustomerID", u"Customer", u"Same entry as in Customers table."),
               u"SELECT DISTINCTROW [CustomerID],[CompanyName] FROM [Customers] ORDER BY "
               u"[CompanyName];"),
        lookup(field(u"EmployeeID", u"Employee", u"Same entry as in Employees table."),
               u"SELECT DISTINCTROW Employees.EmployeeID, [LastName] & \", \" & [FirstName] AS "
               u"Name FROM Employees "
               u"ORDER BY Employees.LastName, Employees.FirstName;"),
        field(u"OrderDate", u"Order Date"),
        field(u"RequiredDate", u"Required Date"),
        field(u"ShippedDate", u"Shipped Date"),
        lookup(
            field(u"ShipVia", u"Ship Via", u"Same as Shipper ID in Shippers table."),
            u"SELECT DISTINCTROW [ShipperID],[CompanyName] FROM Shippers ORDER BY [CompanyName];"),
        checked(field(u"Freight", u""), false, u"0", u"", u""),
        field(u"ShipName", u"Ship Name", u"Name of person or company to receive the shipment."),
        field(u"ShipAddress", u"Ship Address",
              u"Street address only -- no post-office box allowed."),
        field(u"ShipCity", u"Ship City"),
        field(u"ShipRegion", u"Ship Region", u"State or province."),
        field(u"ShipPostalCode", u"Ship Postal Code"),
        field(u"ShipCountry", u"Ship Country"),
    };
    repo::TableMeta details;
    details.table = u"Order Details"_qs;
    details.description =
        u"Details on products, quantities, and prices for each order in the Orders table."_qs;
    repo::FieldMeta product = lookup(
        field(u"ProductID", u"Product", u"Same as Product ID in Products table."),
        u"SELECT DISTINCTROW [ProductID],[ProductName] FROM Products ORDER BY [ProductName];");
    // Set apart because field() and lookup() leave required false; it is what makes an empty
    // product refused at its field when a new line is saved.
    product.required = true;
    details.fields = {
        field(u"OrderID", u"Order ID", u"Same as Order ID in Orders table."),
        product,
        checked(field(u"UnitPrice", u"Unit Price"), true, u"0", u">=0",
                u"You must enter a positive number."),
        checked(field(u"Quantity", u""), true, u"1", u">0", u"Quantity must be greater than 0"),
        checked(field(u"Discount", u""), true, u"0", u"Between 0 And 1",
                u"You must enter a value with a percent sign."),
    };
    m.tables = {orders, details};
    // Builds a one-column relation: its name, 0, the referencing table and field, then the
    // referenced table and field, each field list holding a single name.
    auto rel = [](const char16_t* name, const char16_t* table, const char16_t* f,
                  const char16_t* ref, const char16_t* refField) {
        return repo::Relation{QString::fromUtf16(name),  0,
                              QString::fromUtf16(table), {QString::fromUtf16(f)},
                              QString::fromUtf16(ref),   {QString::fromUtf16(refField)}};
    };
    m.relations = {
        rel(u"CustomersOrders", u"Orders", u"CustomerID", u"Customers", u"CustomerID"),
        rel(u"EmployeesOrders", u"Orders", u"EmployeeID", u"Employees", u"EmployeeID"),
        rel(u"OrdersOrder Details", u"Order Details", u"OrderID", u"Orders", u"OrderID"),
        rel(u"ProductsOrder Details", u"Order Details", u"ProductID", u"Products", u"ProductID"),
        rel(u"ShippersOrders", u"Orders", u"ShipVia", u"Shippers", u"ShipperID")};
    return m;
}

// Northwind imported by the real executable; the site generated from that catalogue with
// the tables' properties. Empty when the fixture is missing.
QString northwindSite() {
    // Static so the imported home and generated site outlive this call and are shared by every
    // test in the process.
    static QTemporaryDir dir;
    // The lambda runs once, on the first call; later calls return the same folder, including the
    // empty string when the fixture was missing.
    static const QString folder = [] {
        if (!QFile::exists(northwindFile()))
            return QString();
        const QString home = dir.filePath(u"home"_qs), dest = dir.filePath(u"Northwind"_qs);
        runZolvent({u"--home"_qs, home, u"init"_qs});
        // The new project's id is whatever 'project add' prints, trimmed and parsed; output that
        // is not a number parses as 0, and the following commands then use id 0.
        const int id = runZolvent({u"--home"_qs, home, u"project"_qs, u"add"_qs, u"--name"_qs,
                                   u"Northwind"_qs, u"--source"_qs, northwindFile(), u"--dest"_qs,
                                   dest, u"--author"_qs, u"Prova"_qs})
                           .trimmed()
                           .toInt();
        runZolvent({u"--home"_qs, home, u"--yes"_qs, u"import"_qs, QString::number(id)});
        runZolvent({u"--home"_qs, home, u"select"_qs, QString::number(id), u"Orders"_qs,
                    u"Order Details"_qs});
        // The repository the executable just filled is opened in-process to build the same site
        // the command line would, so the properties can be swapped in before the pages are
        // written.
        repo::Repository repo;
        repo.open(home + u"/Database/Zolvent.MDB"_qs);
        core::Application app(home);
        const repo::Progetto p = *repo.progetto(id);
        core::MyStruct project;
        // Fills the project struct from the stored project row; loadSite and
        // RunOptions::forProject then read it.
        core::SettaVariabili(project, p.ID, p.Nomeprogetto, p.Database, p.DirDBLocale,
                             p.DirDestinazioneAsp, p.ServerMaphPath, p.Autore, p.GridNRow);
        gen::Site site =
            gen::loadSite(repo, project, app.settings, gen::RunOptions::forProject(project));
        // The properties come from northwindProperties() rather than from the import, so the pages
        // show exactly the captions, lookups and rules declared above.
        site.metadata = gen::Section<repo::ProjectMeta>(northwindProperties());
        core::RecordingUi ui;
        const site::RunResult r = site::MnuNuovoGenera(app.folder, site, ui);
        EXPECT_TRUE(r.ok()) << r.failures.join(u'\n').toStdString();
        // The same login page as the sample site's: requesting it starts the admin session used by
        // every later request.
        QFile entra(dest + u"/Entra.asp"_qs);
        if (entra.open(QIODevice::WriteOnly))
            entra.write("<!--#include file=\"include/Config.inc\"-->\r\n<!--#include "
                        "file=\"include/Common.inc\"-->\r\n"
                        "<%\r\nCall AvviaSessioneUtente(\"admin\")\r\n%>\r\nok\r\n");
        // Returned even when the generator reported failures; those are already recorded by the
        // EXPECT above.
        return dest;
    }();
    return folder;
}

// Percent-encodes a value for a query string: the composite key 10248|11 becomes 10248%7C11.
QString pct(const QString& s) {
    return QString::fromLatin1(QUrl::toPercentEncoding(s));
}

// &amp; is replaced last so a doubly escaped entity comes out escaped once: "&amp;lt;" gives
// "&lt;", not "<".
QString unescapeHtml(QString s) {
    s.replace(u"&lt;"_qs, u"<"_qs).replace(u"&gt;"_qs, u">"_qs).replace(u"&quot;"_qs, u"\""_qs);
    s.replace(u"&#39;"_qs, u"'"_qs).replace(u"&amp;"_qs, u"&"_qs);
    return s;
}

// What the browser posts with frmMain after the user set `typed` (field name -> text; a
// check box: "1" ticked, "" cleared) and pressed the button that sets `azione`.
AspForm pressed(const AspResponse& r, const QString& azione,
                const std::map<QString, QString>& typed = {}) {
    // Unlike browserForm in browser_form.h, a select here posts only the option marked selected,
    // empty when none is, rather than its first option, and the form is always frmMain.
    AspForm f;
    const QString html = r.text();
    const qsizetype start = html.indexOf(u"id=\"frmMain\""_qs);
    const qsizetype end = html.indexOf(u"</form>"_qs, start);
    static const QRegularExpression tag(u"<(input|select|textarea)\\b([^>]*)>"_qs);
    static const QRegularExpression attr(u"([\\w-]+)=\"([^\"]*)\""_qs);
    auto it = tag.globalMatch(html);
    while (it.hasNext()) {
        const auto m = it.next();
        std::map<QString, QString> a;
        auto at = attr.globalMatch(m.captured(2));
        while (at.hasNext()) {
            const auto am = at.next();
            a[am.captured(1)] = unescapeHtml(am.captured(2));
        }
        // A tag counts as inside when it starts after the form's id attribute and before the first
        // </form> following it.
        const bool inside = m.capturedStart() > start && m.capturedStart() < end;
        if (!(inside || a[u"form"_qs] == u"frmMain"_qs) || a[u"name"_qs].isEmpty() ||
            m.captured(2).contains(u" disabled"_qs))
            continue;
        const QString name = a[u"name"_qs];
        // Only names with the fld_ prefix can be overridden by `typed`, whose keys are bare field
        // names: "fld_Quantity" is matched by the key "Quantity".
        const QString fieldName = name.startsWith(u"fld_"_qs) ? name.mid(4) : QString();
        const auto typedIt = fieldName.isEmpty() ? typed.end() : typed.find(fieldName);
        QString value = a[u"value"_qs];
        if (m.captured(1) == u"textarea"_qs) {
            value = unescapeHtml(
                html.mid(m.capturedEnd(),
                         html.indexOf(u"</textarea>"_qs, m.capturedEnd()) - m.capturedEnd()));
        } else if (m.captured(1) == u"select"_qs) {
            const QString options = html.mid(
                m.capturedEnd(), html.indexOf(u"</select>"_qs, m.capturedEnd()) - m.capturedEnd());
            // Only an option written exactly as value="..." selected counts; a list with nothing
            // selected posts an empty value, which is how a new line's unchosen product reaches
            // the server.
            static const QRegularExpression sel(u"<option value=\"([^\"]*)\" selected"_qs);
            const auto sm = sel.match(options);
            value = sm.hasMatch() ? unescapeHtml(sm.captured(1)) : QString();
        } else if (a[u"type"_qs] == u"checkbox"_qs) {
            // A check box posts its value attribute only when on: a typed "1" turns it on, any
            // other typed text turns it off, and an untyped box keeps its checked state.
            const bool on = typedIt != typed.end() ? typedIt->second == u"1"_qs
                                                   : m.captured(2).contains(u" checked"_qs);
            if (on)
                f.emplace_back(name, value);
            continue;
        } else if (a[u"type"_qs] == u"image"_qs) {
            continue;
        }
        // A typed value overrides text boxes, text areas and selects alike, so a select can be
        // sent a code that none of its options shows as selected.
        if (typedIt != typed.end())
            value = typedIt->second;
        // The azione field always carries the button pressed, whatever value the page held.
        if (name == u"azione"_qs)
            value = azione;
        f.emplace_back(name, value);
    }
    return f;
}

// The text shown next to a field (its error), "" when none.
QString fieldError(const AspResponse& r, const QString& field) {
    // The field name is regex-escaped so it matches literally; only a message with no tag inside
    // the span is found.
    const QRegularExpression re(u"<span class=\"errore-campo\" id=\"errore_"_qs +
                                QRegularExpression::escape(field) +
                                u"\" role=\"alert\">([^<]*)</span>"_qs);
    const auto m = re.match(r.text());
    return m.hasMatch() ? unescapeHtml(m.captured(1)) : QString();
}

// The value of a text box, or the selected option of a list: "value|shown text". A text box
// with the text of its list's row beside it (a long list) also gives "value|shown text".
QString control(const AspResponse& r, const QString& field) {
    const QString id = QRegularExpression::escape(u"fld_"_qs + field);
    const QRegularExpression box(u"<input type=\"text\" id=\""_qs + id +
                                 u"\"[^>]*value=\"([^\"]*)\"[^>]*>"_qs);
    auto m = box.match(r.text());
    if (m.hasMatch()) {
        // Matched against the text just after the box and anchored to start with exactly one
        // space, so a name elsewhere on the page is never taken; an empty span still appends '|',
        // giving e.g. "99999|".
        const QRegularExpression beside(u"^ <span class=\"testo-elenco\" id=\"testo_"_qs +
                                        QRegularExpression::escape(field) +
                                        u"\">([^<]*)</span>"_qs);
        const auto b = beside.match(r.text().mid(m.capturedEnd()));
        return unescapeHtml(m.captured(1)) +
               (b.hasMatch() ? u'|' + unescapeHtml(b.captured(1)) : QString());
    }
    const QRegularExpression select(u"<select id=\""_qs + id + u"\"[^>]*>(.*?)</select>"_qs);
    m = select.match(r.text());
    if (!m.hasMatch())
        return u"<none>"_qs;
    static const QRegularExpression sel(u"<option value=\"([^\"]*)\" selected>([^<]*)</option>"_qs);
    const auto sm = sel.match(m.captured(1));
    // A select with no selected option gives "|", the same shape as an empty value with empty
    // text.
    return sm.hasMatch() ? unescapeHtml(sm.captured(1)) + u'|' + unescapeHtml(sm.captured(2))
                         : u"|"_qs;
}

int recordCount(const AspResponse& r) {
    // Reads the total N from "Record <b>n</b> di <b>N</b>"; -1 means the page showed no counter.
    static const QRegularExpression re(u"Record <b>\\d+</b> di <b>(\\d+)</b>"_qs);
    const auto m = re.match(r.text());
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

using Rows = std::vector<std::vector<QVariant>>;

class NorthwindMetaPages : public ::testing::Test {
protected:
    // Skips every test when the fixture is missing; otherwise the runner gets the generated folder
    // and the rows of all six tables the pages and their lookups read.
    void SetUp() override {
        if (northwindSite().isEmpty())
            GTEST_SKIP() << "fixture " << northwindFile().toStdString() << " not found";
        site = std::make_unique<AspSite>(northwindSite());
        site->loadAccess(northwindFile(), {u"Customers"_qs, u"Employees"_qs, u"Shippers"_qs,
                                           u"Products"_qs, u"Orders"_qs, u"Order Details"_qs});
        // Requests the login page first, so every request after it carries the admin session it
        // starts.
        ASSERT_TRUE(site->get(u"Entra.asp"_qs).ok());
    }
    // get and post record a failed request as a test failure but still return the response, so one
    // bad page does not stop the remaining checks.
    AspResponse get(const QString& page, const QString& query = {}) {
        AspResponse r = site->get(page, query);
        EXPECT_TRUE(r.ok()) << page.toStdString() << "?" << query.toStdString() << ": "
                            << r.error.toStdString();
        return r;
    }
    AspResponse post(const QString& page, const AspForm& form) {
        AspResponse r = site->post(page, form);
        EXPECT_TRUE(r.ok()) << page.toStdString() << " POST: " << r.error.toStdString();
        return r;
    }
    AspResponse view(const QString& page, bool grid) {
        // VistaGriglia "1" in the session means grid view; the toggle request is sent only when
        // the current view differs from the one wanted.
        if ((site->session(u"VistaGriglia"_qs).toString() == u"1"_qs) != grid)
            get(page, u"toggleGriglia=1"_qs);
        return get(page);
    }
    // The form view of the record whose row the user clicks in the grid.
    AspResponse openRow(const QString& page, const QString& key) {
        // The row click is a grid request with toggleGriglia=1 and the key in riga, answered with
        // a 302; the redirect's query, the part after '?', is then fetched as the form view.
        view(page, true);
        const AspResponse r = get(page, u"toggleGriglia=1&riga="_qs + pct(key));
        EXPECT_EQ(r.status, 302);
        return get(page, r.redirect.section(u'?', 1));
    }
    Rows rows(const QString& sql) { return site->query(sql); }

    std::unique_ptr<AspSite> site;
};

// Ordered on both key fields so two snapshots of the table compare equal row by row when nothing
// was saved.
const QString kDetails = u"SELECT * FROM [Order Details] ORDER BY OrderID, ProductID"_qs;

} // namespace

TEST_F(NorthwindMetaPages, OrderDetailsShowsProductNamesAndRefusesBadValuesAtTheirFields) {
    // The grid: headers are the captions, the product column shows names, not codes.
    AspResponse grid = view(u"Order Details.asp"_qs, true);
    EXPECT_TRUE(grid.text().contains(
        u"<th title=\"Same as Product ID in Products table.\">Product</th>"_qs))
        << grid.text().toStdString();
    EXPECT_TRUE(grid.text().contains(u"<th>Unit Price</th>"_qs));
    EXPECT_TRUE(grid.text().contains(u">Queso Cabrales</td>"_qs)) << "10248 / product 11";
    // No cell shows the bare product code 11 with its title: the code is replaced by the name, not
    // shown beside it.
    EXPECT_FALSE(grid.text().contains(u"<td title=\"11\">11</td>"_qs));

    // The form of line 10248 / 11: the product as a list of names (the key: not editable).
    AspResponse r = openRow(u"Order Details.asp"_qs, u"10248|11"_qs);
    EXPECT_EQ(control(r, u"ProductID"_qs), u"11|Queso Cabrales"_qs);
    EXPECT_TRUE(r.text().contains(u"<select id=\"fld_ProductID\""_qs));
    EXPECT_TRUE(r.text().contains(u">Unit Price <span class=\"richiesto\""_qs));
    // Taken before the refused saves: every case must leave the table exactly as it was.
    const Rows before = rows(kDetails);

    struct Case {
        const char* what;
        std::map<QString, QString> typed;
        std::map<QString, QString> errors; // field -> message next to it
    };
    // Each expected message is either the field's own validation text from the properties or the
    // site's fixed text: "1,5" for Discount reads as 1.5, outside Between 0 And 1, and "dieci" is
    // no integer, so Quantity gets the integer range message.
    const std::vector<Case> cases = {
        {"negative price",
         {{u"UnitPrice"_qs, u"-1"_qs}},
         {{u"UnitPrice"_qs, u"You must enter a positive number."_qs}}},
        {"required price left empty",
         {{u"UnitPrice"_qs, u""_qs}},
         {{u"UnitPrice"_qs, u"Campo obbligatorio: inserire un valore."_qs}}},
        {"two bad fields at once",
         {{u"Quantity"_qs, u"0"_qs}, {u"Discount"_qs, u"1,5"_qs}},
         {{u"Quantity"_qs, u"Quantity must be greater than 0"_qs},
          {u"Discount"_qs, u"You must enter a value with a percent sign."_qs}}},
        {"text in a number and a price below zero",
         {{u"Quantity"_qs, u"dieci"_qs}, {u"UnitPrice"_qs, u"-0,5"_qs}},
         {{u"Quantity"_qs, u"Scrivere un numero intero da -32768 a 32767."_qs},
          {u"UnitPrice"_qs, u"You must enter a positive number."_qs}}},
    };
    // Every case posts from the same form `r`, not from the previous refusal, so each starts from
    // the stored record with only its own fields changed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AspResponse refused = post(u"Order Details.asp"_qs, pressed(r, u"salva"_qs, c.typed));
        EXPECT_TRUE(refused.text().contains(
            u"<div class=\"msg msg-err\" role=\"alert\">Record non salvato: controllare "_qs))
            << refused.text().toStdString();
        EXPECT_FALSE(refused.text().contains(u"Record salvato correttamente."_qs));
        // All three fields are compared, so a case also fails when a field it did not touch shows
        // an error.
        for (const QString& f : {u"UnitPrice"_qs, u"Quantity"_qs, u"Discount"_qs}) {
            const auto it = c.errors.find(f);
            EXPECT_EQ(fieldError(refused, f), it == c.errors.end() ? QString() : it->second)
                << f.toStdString();
        }
        // What was typed stays in its box.
        for (const auto& [f, text] : c.typed)
            EXPECT_EQ(control(refused, f), text) << f.toStdString();
        EXPECT_EQ(rows(kDetails), before);
    }
    // A good value is saved, with the decimal comma.
    r = post(u"Order Details.asp"_qs, pressed(r, u"salva"_qs, {{u"UnitPrice"_qs, u"15,5"_qs}}));
    EXPECT_TRUE(r.text().contains(u"Record salvato correttamente."_qs)) << r.text().toStdString();
    EXPECT_DOUBLE_EQ(
        rows(u"SELECT UnitPrice FROM [Order Details] WHERE OrderID = 10248 AND ProductID = 11"_qs)
            [0][0]
                .toDouble(),
        15.5);
}

TEST_F(NorthwindMetaPages, AnOrderOpensItsLinesAndNewThereFillsInTheOrder) {
    // The orders grid shows the customer's, employee's and shipper's names.
    AspResponse grid = view(u"Orders.asp"_qs, true);
    for (const QString& s : {u"<th title=\"Same entry as in Customers table.\">Customer</th>"_qs,
                             u">Order Date</th>"_qs, u">Vins et alcools Chevalier</td>"_qs,
                             u">Buchanan, Steven</td>"_qs, u">Federal Shipping</td>"_qs})
        EXPECT_TRUE(grid.text().contains(s)) << s.toStdString();

    AspResponse order = openRow(u"Orders.asp"_qs, u"10248"_qs);
    EXPECT_EQ(control(order, u"CustomerID"_qs), u"VINET|Vins et alcools Chevalier"_qs);
    EXPECT_EQ(control(order, u"EmployeeID"_qs), u"5|Buchanan, Steven"_qs);
    EXPECT_EQ(control(order, u"ShipVia"_qs), u"3|Federal Shipping"_qs);
    EXPECT_EQ(control(order, u"OrderDate"_qs), u"04/08/1994"_qs);
    EXPECT_TRUE(order.text().contains(
        u"<small class=\"aiuto\" id=\"aiuto_ShipAddress\">Street address only -- no post-office box allowed.</small>"_qs));
    // Its detail lines: a link to Order Details filtered on the order.
    static const QRegularExpression link(
        u"<a class=\"btn-dettagli\" href=\"([^\"]*)\">Righe di Order Details \\(Order ID 10248\\)</a>"_qs);
    const auto m = link.match(order.text());
    ASSERT_TRUE(m.hasMatch()) << order.text().toStdString();
    // The href is HTML-escaped in the page, so the &amp; between its parameters turns back into &
    // before the URL is compared and used.
    const QString url = unescapeHtml(m.captured(1));
    // valoreRicerca is "=10248" percent-encoded: the filter is an equality on OrderID.
    EXPECT_EQ(url, u"Order%20Details.asp?campoRicerca=OrderID&valoreRicerca=%3D10248"_qs);

    // Switched to form view first, so the filtered request answers with one record's form and its
    // counter rather than the grid.
    view(u"Order Details.asp"_qs, false);
    AspResponse lines = get(u"Order Details.asp"_qs, url.section(u'?', 1));
    EXPECT_EQ(recordCount(lines), 3);
    EXPECT_EQ(control(lines, u"OrderID"_qs), u"10248|10248 - Vins et alcools Chevalier"_qs);

    // New: the order is filled in, with the defaults of Access (Quantity 1, Unit Price 0).
    AspResponse fresh = post(u"Order Details.asp"_qs, pressed(lines, u"new"_qs));
    // New keeps the filtered order in OrderID and takes Quantity and Unit Price from the defaults
    // in the properties, 1 and 0.
    EXPECT_EQ(control(fresh, u"OrderID"_qs), u"10248|10248 - Vins et alcools Chevalier"_qs);
    EXPECT_EQ(control(fresh, u"Quantity"_qs), u"1"_qs);
    EXPECT_EQ(control(fresh, u"UnitPrice"_qs), u"0"_qs);
    EXPECT_EQ(control(fresh, u"ProductID"_qs), u"|"_qs) << "no product chosen yet";
    // Saved with the product left unchosen: refused at the product; then with one.
    AspResponse refused =
        post(u"Order Details.asp"_qs, pressed(fresh, u"salva"_qs, {{u"UnitPrice"_qs, u"18"_qs}}));
    // Posted from `fresh` with no ProductID typed: the select has nothing selected, so pressed()
    // sends it empty and the required check refuses it.
    EXPECT_EQ(fieldError(refused, u"ProductID"_qs), u"Campo obbligatorio: inserire un valore."_qs);
    AspResponse saved = post(
        u"Order Details.asp"_qs,
        pressed(fresh, u"salva"_qs, {{u"ProductID"_qs, u"1"_qs}, {u"UnitPrice"_qs, u"18"_qs}}));
    EXPECT_TRUE(saved.text().contains(u"Record salvato correttamente."_qs))
        << saved.text().toStdString();
    const Rows added = rows(
        u"SELECT OrderID, Quantity, UnitPrice FROM [Order Details] WHERE OrderID = 10248 AND ProductID = 1"_qs);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0][1].toInt(), 1);
    EXPECT_DOUBLE_EQ(added[0][2].toDouble(), 18.0);
    // The counter is now 4: the saved line joins the order's three.
    EXPECT_EQ(recordCount(saved), 4);
}

// A list of more rows than a form should carry (the 830 orders an order line can name) is a
// text box for the code with the row's name beside it, so the page stays small: a short list
// (the 77 products) stays a list; a code that names no row is refused at its field, a good one
// is named beside its box and saved.
TEST_F(NorthwindMetaPages, ALongListIsACodeBoxWithItsRowsNameBeside) {
    view(u"Order Details.asp"_qs, false);
    const AspResponse lines =
        get(u"Order Details.asp"_qs, u"campoRicerca=OrderID&valoreRicerca=%3D10248"_qs);
    EXPECT_FALSE(lines.text().contains(u"<select id=\"fld_OrderID\""_qs));
    EXPECT_TRUE(lines.text().contains(u"<select id=\"fld_ProductID\""_qs));
    EXPECT_EQ(control(lines, u"OrderID"_qs), u"10248|10248 - Vins et alcools Chevalier"_qs);
    // aria-describedby ties the code box to the testo_OrderID span holding the row's name.
    EXPECT_TRUE(lines.text().contains(u"aria-describedby=\"testo_OrderID"_qs));
    // With the 830 orders as options the form was 65,210 bytes; now about 18,000.
    EXPECT_LT(lines.body.size(), 24000);

    // New from the filtered form carries the order over, as in the test above; every case below
    // posts from this form.
    const AspResponse fresh = post(u"Order Details.asp"_qs, pressed(lines, u"new"_qs));
    ASSERT_EQ(control(fresh, u"OrderID"_qs), u"10248|10248 - Vins et alcools Chevalier"_qs);
    const Rows before = rows(kDetails);
    struct Case {
        const char* what;
        QString order;
        QString shown;      // the box and the text beside it after the refusal
        QString orderError; // the message at the order's box
    };
    // For a code that names no row the beside text is empty, so control() returns the typed text
    // followed by a bare '|'.
    const std::vector<Case> cases = {
        {"no such order", u"99999"_qs, u"99999|"_qs, u"Scegliere un valore dell'elenco."_qs},
        {"not a number", u"dieci"_qs, u"dieci|"_qs, u"Scrivere un numero intero."_qs},
        // A good order, the product not chosen: the refusal names the order typed.
        {"another order", u"10249"_qs, u"10249|10249 - Toms Spezialitäten"_qs, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AspResponse refused = post(
            u"Order Details.asp"_qs,
            pressed(fresh, u"salva"_qs, {{u"OrderID"_qs, c.order}, {u"UnitPrice"_qs, u"18"_qs}}));
        EXPECT_EQ(control(refused, u"OrderID"_qs), c.shown) << refused.text().toStdString();
        EXPECT_EQ(fieldError(refused, u"OrderID"_qs), c.orderError);
        // Even the good order is not saved, because the product is still empty and refused at its
        // own field.
        EXPECT_EQ(rows(kDetails), before);
    }
    // Order 10249 with product 1 is saved under that new key, and the query finds exactly one such
    // row.
    const AspResponse saved = post(u"Order Details.asp"_qs, pressed(fresh, u"salva"_qs,
                                                                    {{u"OrderID"_qs, u"10249"_qs},
                                                                     {u"ProductID"_qs, u"1"_qs},
                                                                     {u"UnitPrice"_qs, u"18"_qs}}));
    EXPECT_TRUE(saved.text().contains(u"Record salvato correttamente."_qs))
        << saved.text().toStdString();
    EXPECT_EQ(
        rows(u"SELECT Quantity FROM [Order Details] WHERE OrderID = 10249 AND ProductID = 1"_qs)
            .size(),
        1u);
}

namespace {

// True only when the file opens and every byte of the body is written, so a short write fails the
// ASSERT at the call.
bool saveBody(const QString& path, const AspResponse& r) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(r.body) == r.body.size();
}

} // namespace

// The pages as the runner writes them, in Chromium: the lists, the errors at their fields,
// what New and Salva post. ZOLVENT_SCREENSHOT=<file.png> also saves the Orders form there.
TEST_F(NorthwindMetaPages, ListsErrorsAndNewInHeadlessChromium) {
    // Both the browser binary and the playwright-core package must be present; otherwise the test
    // is skipped, not failed.
    if (!QFile::exists(u"/usr/bin/chromium"_qs) ||
        !QFile::exists(QStringLiteral(TABLETPL_PLAYWRIGHT) + u"/package.json"_qs))
        GTEST_SKIP() << "chromium or playwright-core missing: run 'make deps' "
                        "(deps/apt/tabletpl.txt, deps/npm/tabletpl)";
    // Removed with its files when the test ends, after node has read them.
    QTemporaryDir pages;
    const AspResponse order = openRow(u"Orders.asp"_qs, u"10248"_qs);
    ASSERT_TRUE(saveBody(pages.filePath(u"ordine.html"_qs), order));
    const AspResponse lines =
        get(u"Order Details.asp"_qs, u"campoRicerca=OrderID&valoreRicerca=%3D10248"_qs);
    // The errors page: Quantity 0 and Discount 2 break both rules, so the browser sees two field
    // errors on one page.
    ASSERT_TRUE(saveBody(
        pages.filePath(u"errori.html"_qs),
        post(u"Order Details.asp"_qs,
             pressed(lines, u"salva"_qs, {{u"Quantity"_qs, u"0"_qs}, {u"Discount"_qs, u"2"_qs}}))));
    ASSERT_TRUE(saveBody(pages.filePath(u"nuovo.html"_qs),
                         post(u"Order Details.asp"_qs, pressed(lines, u"new"_qs))));
    // The script gets the playwright folder, the pages' folder and the three page names without
    // .html; it alone checks the pages in the browser, and its exit code is the test's verdict.
    const ProcessRun node =
        runProcess(u"node"_qs,
                   {QStringLiteral(TABLETPL_BROWSER_SCRIPT), QStringLiteral(TABLETPL_PLAYWRIGHT),
                    pages.path(), u"nuovo"_qs, u"errori"_qs, u"ordine"_qs},
                   {.timeoutMs = 300000, .mergeChannels = true});
    // On failure the report holds the script's merged output, which tells which page and check
    // failed.
    EXPECT_EQ(node.exitCode, 0) << node.report();
}
