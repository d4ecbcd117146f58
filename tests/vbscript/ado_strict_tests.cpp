// The ADO stand-in refuses what ADO refuses, so that a page cannot come to rely on leniency the
// web server would not give it; and the faults a test can ask of it.
#include "asp_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zolvent::asptest;

namespace {

// One page that runs the step named by "caso" with errors trapped and writes
// "<error number>|<what the step wrote>".
const char* const kPage = R"(<%@ Language="VBScript" %><%
Dim conn, rs, rs2, cmd, out
out = ""
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb"
On Error Resume Next
Select Case Request.QueryString("caso")
    Case "close-in-transaction"
        conn.BeginTrans
        conn.Execute "UPDATE Righe SET Nome = 'cambiato' WHERE ID = 1"
        conn.Close
    Case "rollback-then-close"
        conn.BeginTrans
        conn.Execute "UPDATE Righe SET Nome = 'cambiato' WHERE ID = 1"
        conn.RollbackTrans
        conn.Close
    Case "commit-then-close"
        conn.BeginTrans
        conn.Execute "UPDATE Righe SET Nome = 'cambiato' WHERE ID = 1"
        conn.CommitTrans
        conn.Close
    Case "close-while-editing"
        Set rs = Server.CreateObject("ADODB.Recordset")
        rs.CursorLocation = 3
        rs.Open "SELECT * FROM Righe", conn, 1, 3
        rs("Nome") = "in corso"
        rs.Close
    Case "cancel-then-close"
        Set rs = Server.CreateObject("ADODB.Recordset")
        rs.CursorLocation = 3
        rs.Open "SELECT * FROM Righe", conn, 1, 3
        rs("Nome") = "in corso"
        rs.CancelUpdate
        rs.Close
    Case "recordset-after-its-connection"
        Set rs = Server.CreateObject("ADODB.Recordset")
        rs.CursorLocation = 3
        rs.Open "SELECT * FROM Righe", conn, 3, 1
        conn.Close
        out = rs.State & ":"
        out = out & rs.EOF
    Case "text-parameter-without-size"
        Set cmd = Server.CreateObject("ADODB.Command")
        Set cmd.ActiveConnection = conn
        cmd.CommandText = "SELECT * FROM Righe WHERE Nome = ?"
        cmd.Parameters.Append cmd.CreateParameter("p", 202, 1, 0, "uno")
    Case "forward-only-count"
        Set rs = Server.CreateObject("ADODB.Recordset")
        rs.Open "SELECT * FROM Righe", conn
        out = rs.RecordCount & ":" & rs.PageCount
        Set rs2 = conn.Execute("SELECT * FROM Righe")
        out = out & ":" & rs2.RecordCount
    Case "client-cursor-count"
        conn.Close
        conn.CursorLocation = 3
        conn.Open "x"
        Set rs = conn.Execute("SELECT * FROM Righe")
        Set rs2 = Server.CreateObject("ADODB.Recordset")
        rs2.CursorLocation = 3
        rs2.Open "SELECT * FROM Righe", conn
        out = rs.RecordCount & ":" & rs2.RecordCount
        rs2.MoveLast
        rs2.MovePrevious
        out = out & ":" & rs2("ID")
    Case "forward-only-back"
        Set rs = conn.Execute("SELECT * FROM Righe ORDER BY ID")
        rs.MoveNext
        rs.MovePrevious
    Case "forward-only-jump"
        Set rs = conn.Execute("SELECT * FROM Righe ORDER BY ID")
        rs.AbsolutePosition = 2
    Case "move-first-when-empty"
        Set rs = Server.CreateObject("ADODB.Recordset")
        rs.CursorLocation = 3
        rs.Open "SELECT * FROM Righe WHERE ID = 0", conn, 3, 1
        rs.MoveFirst
    Case "faults"
        conn.BeginTrans
        conn.Execute "UPDATE Righe SET Nome = 'primo' WHERE ID = 1"
        out = Err.Number & ","
        Err.Clear
        conn.Execute "UPDATE Righe SET Nome = 'secondo' WHERE ID = 2"
        out = out & Err.Number & ","
        Err.Clear
        conn.CommitTrans
        out = out & Err.Number & ","
        Err.Clear
        conn.RollbackTrans
        out = out & Err.Number
        Err.Clear
        conn.Close
End Select
Response.Write Err.Number & "|" & out
%>)";

// Fixture for the strict cases: each test gets its own temporary folder holding only Passo.asp,
// and a site whose table Righe starts as rows 1 "uno" and 2 "due". Within one test the table file
// is kept between requests, so a change that one step commits is still there for the steps after
// it.
class AdoStrict : public ::testing::Test {
protected:
    // The page must be on disk before the AspSite is built, because its constructor copies the
    // folder's contents into its own work folder; a file written later would never reach the page
    // it runs.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile page(dir.filePath(u"Passo.asp"_qs));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write(kPage);
        page.close();
        site = std::make_unique<AspSite>(dir.path());
        site->setTable(u"Righe"_qs, {{u"ID"_qs, u"Long"_qs, true}, {u"Nome"_qs, u"Text"_qs}},
                       {{1, u"uno"_qs}, {2, u"due"_qs}});
    }
    // Sends caso as the query string and returns the trimmed body, "<Err.Number>|<out>". A failed
    // request is only an EXPECT, so a loop over cases goes on, and the comparison that follows
    // fails too, with the case named.
    QString step(const QString& caso) {
        const AspResponse r = site->get(u"Passo.asp"_qs, u"caso="_qs + caso);
        EXPECT_TRUE(r.ok()) << caso.toStdString() << ": " << r.error.toStdString();
        return r.text().trimmed();
    }
    // Reads the table from the emulation's file rather than through a page. It joins column 1 of
    // every row in stored order, each followed by a comma, e.g. "uno,due,".
    QString names() const {
        QString s;
        for (const auto& row : site->table(u"Righe"_qs).rows)
            s += row[1].toString() + u',';
        return s;
    }

    QTemporaryDir dir;
    std::unique_ptr<AspSite> site;
};

} // namespace

// The cases run in this order against one table: commit-then-close leaves row 1 as "cambiato", and
// every later expectation carries that. Worked case: recordset-after-its-connection writes
// rs.State as "0:", then reading rs.EOF raises 3704. With On Error Resume Next that assignment is
// skipped, so out stays "0:" and the page writes "3704|0:".
TEST_F(AdoStrict, RefusesWhatAdoRefuses) {
    struct Case {
        const char* caso;
        const char* result; // "<Err.Number>|<output>"
        const char* names;  // the table afterwards
    };
    // client-cursor-count expects "2:2:1": both client-side recordsets count two rows, and
    // MoveLast then MovePrevious lands on ID 1. forward-only-count expects -1 for every count,
    // PageCount included.
    const Case cases[] = {
        // Close with a transaction pending: 3246, and the request's end keeps nothing of it.
        {"close-in-transaction", "3246|", "uno,due,"},
        {"rollback-then-close", "0|", "uno,due,"},
        {"commit-then-close", "0|", "cambiato,due,"},
        // Close with an edit pending: 3219; after CancelUpdate it closes.
        {"close-while-editing", "3219|", "cambiato,due,"},
        {"cancel-then-close", "0|", "cambiato,due,"},
        // A recordset closes with its connection.
        {"recordset-after-its-connection", "3704|0:", "cambiato,due,"},
        {"text-parameter-without-size", "3708|", "cambiato,due,"},
        // A server-side forward-only cursor counts nothing, moves forward only.
        {"forward-only-count", "0|-1:-1:-1", "cambiato,due,"},
        {"client-cursor-count", "0|2:2:1", "cambiato,due,"},
        {"forward-only-back", "-2147217884|", "cambiato,due,"},
        {"forward-only-jump", "3251|", "cambiato,due,"},
        {"move-first-when-empty", "3021|", "cambiato,due,"},
    };
    // SCOPED_TRACE tags every failure in this iteration with the case name. Both checks are
    // EXPECTs, so one wrong case does not hide the others.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(step(QString::fromLatin1(c.caso)), QString::fromLatin1(c.result));
        EXPECT_EQ(names(), QString::fromLatin1(c.names));
    }
}

// faults.txt beside the database: "exec N" fails the request's Nth changing statement before it
// runs, "commit" fails CommitTrans and leaves the transaction to roll back.
TEST_F(AdoStrict, FaultsAskedByTheTest) {
    const QString faults = QFileInfo(site->databasePath()).dir().filePath(u"faults.txt"_qs);
    // Each call truncates the file and writes the whole text. The QFile closes when the lambda
    // returns, before the next request reads it.
    const auto setFaults = [&](const QByteArray& text) {
        QFile f(faults);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // "exec 2" fails the second UPDATE, and "commit" fails CommitTrans with the same number; the
    // first UPDATE and the RollbackTrans give 0. Nothing is kept, so the names stay "uno,due,".
    // CRLF line ends are accepted here, and plain LF below.
    setFaults("exec 2\r\ncommit\r\n");
    EXPECT_EQ(step(u"faults"_qs), u"0|0,-2147467259,-2147467259,0"_qs);
    EXPECT_EQ(names(), u"uno,due,"_qs);
    // Only the commit fails now: both updates run, yet the transaction is rolled back and the
    // table is unchanged.
    setFaults("commit\n");
    EXPECT_EQ(step(u"faults"_qs), u"0|0,0,-2147467259,0"_qs);
    EXPECT_EQ(names(), u"uno,due,"_qs);
    // With no fault file the transaction commits, the names become "primo,secondo,", and the later
    // RollbackTrans gets 3251.
    QFile::remove(faults);
    EXPECT_EQ(step(u"faults"_qs), u"0|0,0,0,3251"_qs) << "committed: nothing left to roll back";
    EXPECT_EQ(names(), u"primo,secondo,"_qs);
}
