<%@ Language="VBScript" CodePage=65001 %><%
Response.CodePage = 65001
Response.CharSet = "utf-8"
' A record saved through an updatable recordset, as the table pages do: the field named
' by "campo" gets "valore"; "nuovo=1" adds a record. Writes the error of Update, if any.
Dim conn, rs
Set conn = Server.CreateObject("ADODB.Connection")
conn.Open "x"
Set rs = Server.CreateObject("ADODB.Recordset")
rs.CursorLocation = 3
rs.Open "SELECT * FROM [Prodotti] WHERE [Codice] = '" & Replace(Request("codice"), "'", "''") & "'", conn, 1, 3
On Error Resume Next
If Request("nuovo") = "1" Then rs.AddNew
rs.Fields("Codice").Value = Request("codice")
If Request("campo") <> "" Then rs.Fields(Request("campo")).Value = Request("valore")
If Err.Number = 0 Then rs.Update
If Err.Number <> 0 Then
    Response.Write "ERR " & Err.Number & " " & Err.Description
    rs.CancelUpdate
Else
    Response.Write "salvato " & rs("Codice") & " " & rs("Quantita")
End If
%>
