<%@ Language="VBScript" CodePage=65001 %>
<%
⟪header⟫%>
<!--#include file="include/Config.inc"-->
<!--#include file="include/Common.inc"-->
<%
' La pagina dichiara UTF-8: il testo scritto dal server e i campi ricevuti usano la stessa codifica
Response.CodePage = 65001
Response.Charset = "utf-8"
Dim msgErrore, utente, password, attesa
msgErrore = ""
utente = ""
password = ""

' Se già loggato, vai al menu
If UtenteAutenticato() Then
    Response.Redirect "Menu.asp"
    Response.End
End If

If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
    utente = Trim(Request.Form("utente") & "")
    password = Trim(Request.Form("password") & "")
    If TokenMancante() Then
        msgErrore = MSG_TOKEN
    ElseIf utente = "" Or password = "" Then
        msgErrore = "Inserire utente e password."
    Else
        ' Dopo 5 password errate di fila il nome attende: la password non viene nemmeno verificata
        attesa = AttesaAccesso(utente)
        If attesa > 0 Then
            msgErrore = "Troppi tentativi non riusciti per questo nome: riprovare fra " & attesa & " secondi."
        ElseIf ValidateUser(utente, password) Then
            Call AzzeraTentativi(utente)
            Call AvviaSessioneUtente(utente)
            Response.Redirect "Menu.asp"
            Response.End
        Else
            Call RegistraTentativoErrato(utente)
            msgErrore = "Utente o password non validi."
        End If
    End If
End If
%>
<!DOCTYPE html>
<html lang="it">
<head>
    <meta charset="UTF-8">
    <meta name="viewport" content="width=device-width, initial-scale=1.0">
    <title>Login - <%= HtmlEncode(APP_NAME) %></title>
    <style>
        html, body { height: 100%; margin: 0; }
        body {
            background-image: url("Picture/Rettangolo.jpg");
            background-repeat: no-repeat;
            background-position: center center;
            background-attachment: fixed;
            background-size: cover;
            display: flex;
            align-items: center;
            justify-content: center;
            font-family: Arial, Helvetica, sans-serif;
        }
        .login-box {
            background: #ffffff;
            width: 380px;
            padding: 30px 35px;
            border-radius: 12px;
            box-shadow: 0 10px 30px rgba(0, 0, 0, 0.45);
            text-align: center;
        }
        .login-box h1 { color: #2a5db0; margin: 0 0 6px 0; }
        .login-box h2 { color: #595959; font-size: 0.95rem; font-weight: normal; margin: 0 0 20px 0; }
        .form-group { text-align: left; margin-bottom: 16px; }
        .form-group label { display: block; font-weight: bold; margin-bottom: 6px; color: #333333; }
        .form-group input[type="text"], .form-group input[type="password"] {
            width: 100%;
            box-sizing: border-box;
            padding: 10px;
            border: 1px solid #bbbbbb;
            border-radius: 6px;
            font-size: 1rem;
        }
        .form-group input[type="text"]:focus, .form-group input[type="password"]:focus {
            outline: none;
            border-color: #4a90e2;
            box-shadow: 0 0 0 3px rgba(74, 144, 226, 0.35);
        }
        .pwd-wrap { position: relative; }
        .show-pwd { display: inline-block; margin-top: 6px; font-size: 0.85rem; color: #666666; cursor: pointer; font-weight: normal; }
        .btn-login {
            width: 100%;
            padding: 12px;
            border: none;
            border-radius: 6px;
            background: linear-gradient(to bottom, #3a6dc0, #2a5db0);
            color: #ffffff;
            font-weight: bold;
            font-size: 1rem;
            cursor: pointer;
        }
        .btn-login:hover { background: linear-gradient(to bottom, #2f62b0, #1f4c94); transform: translateY(-1px); }
        .errore {
            background: #f8d7da;
            color: #b00020;
            border: 1px solid #f1aeb5;
            border-radius: 6px;
            padding: 10px;
            margin-bottom: 16px;
        }
        .info-default { margin-top: 18px; font-size: 0.8rem; color: #595959; }
    </style>
</head>
<body>
    <div class="login-box">
        <h1>Accesso</h1>
        <h2>Procedure ASP - <%= HtmlEncode(APP_NAME) %></h2>
<% If msgErrore <> "" Then %>
        <div class="errore"><%= HtmlEncode(msgErrore) %></div>
<% End If %>
        <form method="post" action="Login.asp" autocomplete="off">
            <%= CampoToken() %>
            <div class="form-group">
                <label for="utente">Utente</label>
                <input type="text" id="utente" name="utente" value="<%= HtmlEncode(utente) %>" maxlength="50" required autofocus>
            </div>
            <div class="form-group">
                <label for="password">Password</label>
                <div class="pwd-wrap">
                    <input type="password" id="password" name="password" maxlength="50" required>
                </div>
                <label class="show-pwd"><input type="checkbox" id="chkShowPwd" onclick="togglePassword()"> Visualizza password</label>
            </div>
            <button type="submit" class="btn-login">Accedi</button>
        </form>
        <p class="info-default">Utenza iniziale: <b>⟪initialUser⟫</b> / password fornita dall'amministratore</p>
    </div>
    <script>
        function togglePassword() {
            var campo = document.getElementById("password");
            var chk = document.getElementById("chkShowPwd");
            campo.type = chk.checked ? "text" : "password";
        }
    </script>
</body>
</html>
