<%@ Language="VBScript" CodePage=65001 %> 
<% 
⟪header⟫%> 
<!--#include file="include/Config.inc"--> 
<!--#include file="include/Common.inc"--> 
<% 
' Testo della pagina, valori scritti e campi ricevuti: tutti in UTF-8
Response.CodePage = 65001 
Response.CharSet = "utf-8" 
Call CheckLogin() 
Dim nomeTabella 
nomeTabella = ⟪nome⟫
⟪pagina⟫%> 
<!--#include file="include/⟪template⟫"--> 
