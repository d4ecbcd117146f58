<%
Dim d, campi(1), x
Set d = Server.CreateObject("Scripting.Dictionary")
d.CompareMode = 1
d.Add "Clienti", Array("ID|Long|4", "Nome|Testo|50")
campi(0) = Array("a", "b")
campi(1) = "x(1)"
For Each x In d("clienti")
    Response.Write Split(x, "|")(0) & "=" & Split(x, "|")(1) & ";" ' Split(x)(9) in a comment
Next
If Split("p|q", "|")(1) = "q" Then Response.Write "if;"
Response.Write d("Clienti")(1) & ";" & campi(0)(1) & ";" & campi(1) & ";" & UBound(Split("1,2,3", ","))
%>