<%@ Language="VBScript" CodePage=65001 %>
<%
⟪header⟫%>
<!--#include file="include/Common.inc"-->
<%
Call DoLogout()
%>
