// What the site's writers make of the properties Access keeps for tables and fields: the
// rules and default values as the table page evaluates them, the lists behind lookups, the
// optional parts of a template, and the Config.inc and Table_template.inc a run writes with
// and without the properties.

#include "site_fixture.h"

#include "generator/common/template.h"
#include "generator/site/jet_rule.h"
#include "generator/site/metadata_inc.h"
#include "generator/site/writers.h"

#include <gtest/gtest.h>

// Checks how the site generator turns the Access properties of tables and fields into data for the
// generated pages. jetRuleTokens compiles a validation rule into a postfix token list, and
// jetDefaultToken reduces a default value to one token. lookupSource resolves a row source into a
// SELECT or a value list, with 0-based bound and shown columns, and Template sections keep or drop
// marked lines. The MetadataSite fixture feeds a fixed ProjectMeta to the CreaConfig and
// CreaTableTemplate writers and compares their text with properties, without them, and with
// properties that failed to load. PrintTo lets gtest print QString values in failure messages as
// quoted UTF-8.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace zolvent;
using namespace zolvent::site;

namespace {

QString joined(const std::optional<QStringList>& tokens) {
    return tokens ? tokens->join(u' ') : u"<none>"_qs;
}

} // namespace

// With true the rule belongs to a field: a bare c token stands for the field being validated and
// is emitted before each comparison, so ">=0" becomes "c n0 o>=", while c followed by a name reads
// another column.
TEST(JetRule, FieldRulesCompareTheFieldItself) {
    struct Case {
        const char16_t* rule;
        const char16_t* tokens;
    };
    // The rules of Northwind's tables first, then the other forms Access users write.
    for (const Case& c : {
             // The expected strings are postfix, with operands first and the operator last. Both
             // bounds of Between come before obetween, and In carries its count (three values give
             // oin3). A bare string such as "M" gets an implicit o=. Dates are normalised to
             // year-month-day with a zero time. A call such as Len([x]), a subquery, a missing
             // operand, an unterminated string and empty input give no tokens.
             Case{u">=0", u"c n0 o>="},
             Case{u">0", u"c n0 o>"},
             Case{u"Between 0 And 1", u"c n0 n1 obetween"},
             Case{u"<Date()", u"c fDate o<"},
             Case{u">=0 And <=100", u"c n0 o>= c n100 o<= oand"},
             Case{u"<> 0", u"c n0 o<>"},
             Case{u"In (\"Mr.\",\"Ms.\", 'Dr.')", u"c sMr. sMs. sDr. oin3"},
             Case{u"Not In (1, 2)", u"c n1 n2 oin2 onot"},
             Case{u"Like \"A???\"", u"c sA??? olike"},
             Case{u"Not Like '*x*'", u"c s*x* olike onot"},
             Case{u"Is Not Null", u"c oisnull onot"},
             Case{u"Is Null Or >5", u"c oisnull c n5 o> oor"},
             Case{u"\"M\" Or \"F\"", u"c sM o= c sF o= oor"},
             Case{u">=#1/31/2000# And <#2030-12-31#",
                  u"c t2000-01-31 00:00:00 o>= c t2030-12-31 00:00:00 o< oand"},
             Case{u"Not Between -1.5 And .5", u"c n-1.5 n0.5 obetween onot"},
             Case{u">=[Altro] * 2", u"c cAltro n2 o* o>="},
             Case{u"Len([x]) > 2", u"<none>"},
             Case{u"In (SELECT ID FROM T)", u"<none>"},
             Case{u">=", u"<none>"},
             Case{u"Between 1", u"<none>"},
             Case{u"\"unterminated", u"<none>"},
             Case{u"", u"<none>"},
         }) {
        // The rule text is streamed after the check so that a failing case names itself.
        EXPECT_EQ(joined(jetRuleTokens(QString::fromUtf16(c.rule), true)),
                  QString::fromUtf16(c.tokens))
            << QString::fromUtf16(c.rule).toStdString();
    }
}

// With false the rule belongs to a table, so there is no implicit field and each operand must name
// its column: ">0" alone is rejected, and so is an operator outside the accepted set, such as Eqv.
TEST(JetRule, TableRulesReadTheirFields) {
    struct Case {
        const char16_t* rule;
        const char16_t* tokens;
    };
    for (const Case& c : {
             // Parentheses only reorder the postfix output and leave no token of their own. Unary
             // minus folds into the number, so "- -3" gives n-3 followed by the binary o-.
             // Concatenation with & keeps its string operands, so " " shows as s followed by a
             // space.
             Case{u"[RequiredDate]>[OrderDate]", u"cRequiredDate cOrderDate o>"},
             Case{u"[ShippedDate] Is Null Or [ShippedDate]>=[OrderDate]",
                  u"cShippedDate oisnull cShippedDate cOrderDate o>= oor"},
             Case{u"([A]+1)*2 <= [B] - -3", u"cA n1 o+ n2 o* cB n-3 o- o<="},
             Case{u"Not ([Da] > [A])", u"cDa cA o> onot"},
             Case{u"[Nome] & \" \" & [Cognome] <> \" \"", u"cNome s  o& cCognome o& s  o<>"},
             Case{u">0", u"<none>"},
             Case{u"[A] Eqv [B]", u"<none>"},
         }) {
        EXPECT_EQ(joined(jetRuleTokens(QString::fromUtf16(c.rule), false)),
                  QString::fromUtf16(c.tokens))
            << QString::fromUtf16(c.rule).toStdString();
    }
    // ruleFields lists the columns a rule reads in first-seen order and drops repeats regardless
    // of case: [b] repeats [B], so the result is B then A.
    EXPECT_EQ(ruleFields(*jetRuleTokens(u"[B] > [A] Or [b] Is Null"_qs, false)),
              (QStringList{u"B"_qs, u"A"_qs}));
}

// Accepted values are a lone number, a quoted string, Yes or No (which become -1 and 0), or a call
// to Date or Now, each with an optional leading "=". A decimal comma, a column reference, a nested
// call and arithmetic such as Date()+7 are refused, so the field gets no default.
TEST(JetRule, OnlySimpleDefaultValuesAreFilledIn) {
    struct Case {
        const char16_t* value;
        const char16_t* token;
    };
    for (const Case& c : {
             Case{u"0", u"n0"},
             Case{u"1", u"n1"},
             Case{u"=No", u"n0"},
             Case{u"Yes", u"n-1"},
             Case{u"\"USA\"", u"sUSA"},
             Case{u"Date()", u"fDate"},
             Case{u"=Now()", u"fNow"},
             Case{u"-2,5", u"<none>"},
             Case{u"-2.5", u"n-2.5"},
             Case{u"[Altro]", u"<none>"},
             Case{u"DateAdd(\"d\",7,Date())", u"<none>"},
             Case{u"Date()+7", u"<none>"},
             Case{u"", u"<none>"},
         }) {
        EXPECT_EQ(jetDefaultToken(QString::fromUtf16(c.value)).value_or(u"<none>"_qs),
                  QString::fromUtf16(c.token))
            << QString::fromUtf16(c.value).toStdString();
    }
}

// lookupSource takes the row source type, the source, the 1-based bound column, the column count
// and the widths string. It returns 0-based boundColumn and displayColumn, and the shown column is
// the first one whose width is nonzero. For example, widths "0" over two columns hide column 0, so
// displayColumn is 1.
TEST(LookupSource, TheListShowsTheFirstColumnWithAWidthAndStoresTheBoundOne) {
    // Northwind's Order Details.ProductID: two columns, the first hidden.
    auto s = lookupSource(u"Table/Query"_qs,
                          u"SELECT DISTINCTROW [ProductID],[ProductName] FROM Products ORDER BY "
                          "[ProductName];"_qs,
                          1, 2, u"0"_qs);
    ASSERT_TRUE(s);
    EXPECT_EQ(
        s->sql,
        u"SELECT DISTINCTROW [ProductID],[ProductName] FROM Products ORDER BY [ProductName]"_qs);
    EXPECT_EQ(s->boundColumn, 0);
    EXPECT_EQ(s->displayColumn, 1);
    // A table's name, every column shown, the second one bound.
    s = lookupSource(u"Table/Query"_qs, u"Shippers"_qs, 2, 3, u"1440;1440;1440"_qs);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->sql, u"SELECT * FROM [Shippers]"_qs);
    EXPECT_EQ(s->boundColumn, 1);
    EXPECT_EQ(s->displayColumn, 0);
    // A value list of code and name, the codes hidden ("0cm").
    s = lookupSource(u"Value List"_qs, u"\"I\";\"Italia\";\"F\";\"Francia \"\"Sud\"\"\";X;Altro"_qs,
                     1, 2, u"0cm;3cm"_qs);
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->sql.isEmpty());
    EXPECT_EQ(s->values, (QStringList{u"I"_qs, u"Italia"_qs, u"F"_qs, u"Francia \"Sud\""_qs,
                                      u"X"_qs, u"Altro"_qs}));
    EXPECT_EQ(s->displayColumn, 1);
    // Every column hidden: the bound one is shown. A field list is no list of values.
    s = lookupSource(u"Value List"_qs, u"a;b"_qs, 1, 1, u"0"_qs);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->displayColumn, 0);
    // A Field List source and a blank row source both give no source at all.
    EXPECT_FALSE(lookupSource(u"Field List"_qs, u"Shippers"_qs, 1, 1, {}));
    EXPECT_FALSE(lookupSource(u"Table/Query"_qs, u"  "_qs, 1, 1, {}));
}

// Lines holding only ⟪if name⟫, ⟪else name⟫ or ⟪end name⟫ mark a section. withSection(true) keeps
// the if branch, withSection(false) keeps the else branch, and the marker lines go either way,
// while ⟪x⟫ placeholders wait for render. An if with no end, an end with no if, a nested if of the
// same name and an else with no if each throw TemplateError.
TEST(TemplateSections, KeepOrDropTheMarkedLines) {
    const gen::Template t = gen::Template::fromText(
        u"t"_qs,
        u"a\n⟪if meta⟫\nb ⟪x⟫\n⟪else meta⟫\nc\n⟪end meta⟫\nd\n⟪if meta⟫\ne\n⟪end meta⟫\n"_qs);
    EXPECT_EQ(t.withSection(u"meta"_qs, true).render({{u"x"_qs, u"1"_qs}}), u"a\nb 1\nd\ne\n"_qs);
    EXPECT_EQ(t.withSection(u"meta"_qs, false).render(), u"a\nc\nd\n"_qs);
    for (const char16_t* bad : {u"⟪if meta⟫\na\n", u"⟪end meta⟫\n", u"⟪if meta⟫\n⟪if meta⟫\n",
                                u"⟪else meta⟫\n⟪end meta⟫\n"})
        EXPECT_THROW(
            gen::Template::fromText(u"t"_qs, QString::fromUtf16(bad)).withSection(u"meta"_qs, true),
            gen::TemplateError)
            << QString::fromUtf16(bad).toStdString();
}

namespace {

// Orders and Order Details are selected and Customers is not; the boolean after each table name is
// the selection the run checks.
class MetadataSite : public zolvent::site::testing::SiteFixture {
protected:
    void SetUp() override {
        SiteFixture::SetUp();
        addTable(u"Orders"_qs, true,
                 {{u"OrderID"_qs, u"Long"_qs, 4, true},
                  {u"CustomerID"_qs, u"Testo"_qs, 5},
                  {u"ShipName"_qs, u"Testo"_qs, 40},
                  {u"OrderDate"_qs, u"Date/Time"_qs, 8},
                  {u"RequiredDate"_qs, u"Date/Time"_qs, 8}});
        addTable(u"Order Details"_qs, true,
                 {{u"OrderID"_qs, u"Long"_qs, 4, true},
                  {u"ProductID"_qs, u"Long"_qs, 4, true},
                  {u"UnitPrice"_qs, u"Currency"_qs, 8}});
        addTable(u"Customers"_qs, false,
                 {{u"CustomerID"_qs, u"Testo"_qs, 5, true}, {u"CompanyName"_qs, u"Testo"_qs, 40}});
    }
    // Runs one writer, fails the test if the writer reported any problem, and joins the lines with
    // newlines so a whole file can be searched with contains.
    QString file(const Site& s, Writer w) {
        QStringList problems;
        const QStringList lines = w(s, problems);
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
        return lines.join(u'\n');
    }
    // Properties for two of the fixture's tables: a lookup on Order Details.ProductID, a default,
    // rule and message on UnitPrice, and a table rule on Orders. Each relation names the referring
    // table and its columns before the referenced table and its columns; the dictDettagli line in
    // the Config test depends on that order.
    static repo::ProjectMeta northwindMeta() {
        repo::ProjectMeta m;
        repo::TableMeta details;
        details.table = u"Order Details"_qs;
        repo::FieldMeta product;
        product.field = u"ProductID"_qs;
        product.caption = u"Product"_qs;
        product.required = true;
        product.displayControl = 111;
        product.rowSourceType = u"Table/Query"_qs;
        product.rowSource = u"SELECT DISTINCTROW [ProductID],[ProductName] FROM Products ORDER BY "
                            "[ProductName];"_qs;
        // Bound column 1 of 2 with widths "0" appears in Config.inc as bound 0, shown 1, count 2,
        // followed by the limit flag True.
        product.boundColumn = 1;
        product.columnCount = 2;
        product.columnWidths = u"0"_qs;
        product.limitToList = true;
        repo::FieldMeta price;
        price.field = u"UnitPrice"_qs;
        price.caption = u"Unit Price"_qs;
        price.required = true;
        // The default "0" and the rule ">=0" appear in Config.inc as n0 and as the token array c,
        // n0, o>=.
        price.defaultValue = u"0"_qs;
        price.validationRule = u">=0"_qs;
        price.validationText = u"You must enter a positive number."_qs;
        details.fields = {product, price};
        repo::TableMeta orders;
        orders.table = u"Orders"_qs;
        orders.validationRule = u"[RequiredDate]>=[OrderDate] Or [RequiredDate] Is Null"_qs;
        m.tables = {details, orders};
        m.relations = {{u"CustomersOrders"_qs,
                        256,
                        u"Orders"_qs,
                        {u"CustomerID"_qs},
                        u"Customers"_qs,
                        {u"CustomerID"_qs}},
                       {u"OrdersOrder Details"_qs,
                        4096,
                        u"Order Details"_qs,
                        {u"OrderID"_qs},
                        u"Orders"_qs,
                        {u"OrderID"_qs}}};
        return m;
    }
};

} // namespace

// Once useMetadata is false, loaded properties must leave both files identical to a site that has
// none. Properties that failed to load make both writers throw core::Error while they are in use,
// and are ignored once they are switched off.
TEST_F(MetadataSite, WithoutPropertiesThePagesAreBuiltFromNamesAndTypesAlone) {
    Site plain = site();
    Site off = site();
    off.metadata = gen::Section<repo::ProjectMeta>(northwindMeta());
    off.useMetadata = false;
    EXPECT_EQ(file(off, &CreaConfig), file(plain, &CreaConfig));
    EXPECT_EQ(file(off, &CreaTableTemplate), file(plain, &CreaTableTemplate));
    // Properties the project uses but that could not be read: no file built without them.
    Site unread = site();
    unread.metadata = gen::Section<repo::ProjectMeta>::failed(u"non letto"_qs);
    QStringList problems;
    EXPECT_THROW(CreaConfig(unread, problems), core::Error);
    EXPECT_THROW(CreaTableTemplate(unread, problems), core::Error);
    unread.useMetadata = false;
    EXPECT_EQ(file(unread, &CreaConfig), file(plain, &CreaConfig));
    const QString page = file(plain, &CreaTableTemplate);
    EXPECT_FALSE(page.contains(u"ControllaRecord"_qs));
    EXPECT_FALSE(page.contains(u"\u27EA"_qs));
    EXPECT_FALSE(file(plain, &CreaConfig).contains(u"dictMeta"_qs));
}

TEST_F(MetadataSite, ConfigCarriesLabelsChecksListsAndDetailTables) {
    Site s = site();
    s.metadata = gen::Section<repo::ProjectMeta>(northwindMeta());
    // In each expected dictMeta Array the caption comes first and the required flag third. After
    // the fourth value come the default token, the rule tokens, the validation text, the lookup
    // SQL, the value list, and then the bound column, shown column, column count and limit flag.
    const QString config = file(s, &CreaConfig);
    // The lookup's SELECT, bound column 0, shown column 1, limited to the list.
    EXPECT_TRUE(config.contains(
        u"dictMeta.Add \"Order Details|ProductID\", Array(\"Product\", \"\", True, False, \"\", "
        "Array(), \"\", \"SELECT DISTINCTROW [ProductID],[ProductName] FROM Products ORDER BY "
        "[ProductName]\", Array(), 0, 1, 2, True) "_qs))
        << config.toStdString();
    EXPECT_TRUE(config.contains(
        u"dictMeta.Add \"Order Details|UnitPrice\", Array(\"Unit Price\", \"\", True, False, "
        "\"n0\", Array(\"c\", \"n0\", \"o>=\"), \"You must enter a positive number.\", \"\", "
        "Array(), 0, 0, 0, False) "_qs))
        << config.toStdString();
    // A foreign key without a lookup: the other table's rows, by key, with their first text
    // field that refers to no other table (Orders' CustomerID does).
    EXPECT_TRUE(config.contains(u"dictMeta.Add \"Orders|CustomerID\", Array(\"\", \"\", False, "
                                "True, \"\", Array(), \"\", \"SELECT [CustomerID], [CustomerID] & "
                                "' - ' & [CompanyName] FROM [Customers] ORDER BY [CustomerID]\", "
                                "Array(), 0, 1, 2, True) "_qs))
        << config.toStdString();
    // Order Details.OrderID gets the same derived lookup over Orders. The list shows ShipName
    // because CustomerID, the first text field of Orders, refers to Customers and is skipped.
    EXPECT_TRUE(config.contains(u"\"SELECT [OrderID], [OrderID] & ' - ' & [ShipName] FROM [Orders] "
                                "ORDER BY [OrderID]\""_qs))
        << config.toStdString();
    // A table rule goes to dictMetaTabella as its postfix tokens between two empty strings.
    EXPECT_TRUE(config.contains(
        u"dictMetaTabella.Add \"Orders\", Array(\"\", Array(\"cRequiredDate\", "
        "\"cOrderDate\", \"o>=\", \"cRequiredDate\", \"oisnull\", \"oor\"), \"\") "_qs));
    // Orders lists its Order Details (a selected table with its own page); Customers, whose
    // page the site does not have, lists nothing.
    EXPECT_TRUE(config.contains(u"dictDettagli.Add \"Orders\", Array(Array(\"Order Details\", "
                                "\"OrderID\", \"OrderID\", \"Order Details\")) "_qs));
    EXPECT_FALSE(config.contains(u"dictDettagli.Add \"Customers\""_qs));
    const QString page = file(s, &CreaTableTemplate);
    // With properties in use, the table page gains the call to ControllaRecord and the RegolaVale
    // function, and its sections are still fully resolved.
    EXPECT_TRUE(page.contains(u"ControllaRecord isNuovo, valoriNuovi"_qs));
    EXPECT_TRUE(page.contains(u"Function RegolaVale("_qs));
    EXPECT_FALSE(page.contains(u"\u27EA"_qs));
}
