<%@ Language=VBScript %>
<% Option Explicit %>
<!--#include file="conn.inc"-->
<%
Const adUseClient = 3
Const adOpenKeyset = 1
Dim conn, rs, i, f
Set conn = Apri()
Set rs = Server.CreateObject("ADODB.Recordset")
rs.CursorLocation = adUseClient
rs.Open "SELECT [ID], [Nome], Email FROM [Clienti] ORDER BY [Nome] DESC", conn, adOpenKeyset, 3
rs.PageSize = CLng(Request("righe"))
Response.Write "tot=" & rs.RecordCount & ";pagine=" & rs.PageCount & ";"
If Request("page") <> "" Then rs.AbsolutePage = CLng(Request("page"))
Response.Write "pos=" & rs.AbsolutePosition & ";"
For i = 1 To rs.PageSize
    If rs.EOF Then Exit For
    Response.Write rs("ID") & ":" & rs.Fields("Nome").Value & ":" & IsNull(rs("Email")) & ":" & rs("email") & ";"
    rs.MoveNext
Next
Response.Write "eof=" & rs.EOF & ";"
rs.MoveLast
Response.Write "last=" & rs(1) & ";"
rs.MovePrevious
Response.Write "prev=" & rs.Fields(1) & ";"
For Each f In rs.Fields
    Response.Write "[" & f.Name & "=" & f.Value & "]"
Next
rs.Close
conn.Close
%>