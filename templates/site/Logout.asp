<%@ Language="VBScript" %>
<%
⟪header⟫%>
<!--#include file="include/Common.inc"-->
<%
Call DoLogout()
%>
