<%@ Language="VBScript" CodePage=65001 %>  
<%  
'=====================================================================  
'  Default.asp   -   pagina di ingresso  
'=====================================================================  
If Session("Utente") & "" = "" Then  
    Response.Redirect "Login.asp"  
Else  
    Response.Redirect "Menu.asp"  
End If  
%>  
