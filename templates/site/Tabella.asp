<%@ Language="VBScript" %> 
<% 
⟪header⟫%> 
<!--#include file="include/Config.inc"--> 
<!--#include file="include/Common.inc"--> 
<% 
Call CheckLogin() 
Dim nomeTabella 
nomeTabella = ⟪nome⟫
%> 
<!--#include file="include/⟪template⟫"--> 
