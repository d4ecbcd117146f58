<%@ Language="VBScript" CodePage=65001 %><%
Response.CodePage = 65001
Response.CharSet = "utf-8"
' One transaction on Righe, ended as "fine" says: commit, rollback, Response.End halfway, an
' unhandled error halfway. One row is written before the transaction begins.
Dim conn, x
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open "x"
conn.Execute "INSERT INTO Righe (Nome) VALUES ('prima')"
conn.BeginTrans
conn.Execute "INSERT INTO Righe (Nome) VALUES ('dentro 1')"
conn.Execute "UPDATE Righe SET Nome = 'cambiato' WHERE Nome = 'prima'"
conn.Execute "INSERT INTO Righe (Nome) VALUES ('dentro 2')"
Select Case Request("fine")
    Case "commit": conn.CommitTrans
    Case "rollback": conn.RollbackTrans
    Case "end": Response.End
    Case "errore": x = 1 / 0
End Select
Response.Write "fine"
%>
