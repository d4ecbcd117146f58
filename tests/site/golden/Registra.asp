<%@ Language="VBScript" CodePage=65001 %>
<%
'=============================================================================== 
' Programma creato con IA - Esempio.mdb - Autore:  Mario Rossi
' Data creazione: 07/11/2026 
' File: Registra.asp 
' Descrizione: Registrazione nuova utenza o modifica password dell'utente corrente. 
'              Password cifrate. Pulsante di ritorno al menu. 
'=============================================================================== 
%>
<!--#include file="include/Config.inc"-->
<!--#include file="include/Common.inc"-->
<%
' La pagina dichiara UTF-8: il testo scritto dal server e i campi ricevuti usano la stessa codifica
Response.CodePage = 65001
Response.Charset = "utf-8"
Call CheckLogin()

Dim msg, msgTipo, nuovoUtente, nuovaPwd, confermaPwd, azione, attualePwd, esito, attesa
msg = ""
msgTipo = ""
nuovoUtente = ""
nuovaPwd = ""
confermaPwd = ""
attualePwd = ""
azione = ""

If Request.ServerVariables("REQUEST_METHOD") = "POST" Then
    azione = Request.Form("azione") & ""
    nuovoUtente = Trim(Request.Form("nuovoUtente") & "")
    nuovaPwd = Trim(Request.Form("nuovaPwd") & "")
    confermaPwd = Trim(Request.Form("confermaPwd") & "")
    attualePwd = Trim(Request.Form("attualePwd") & "")
    If TokenMancante() Then
        msg = MSG_TOKEN
        msgTipo = "err"
    ElseIf nuovaPwd = "" Then
        msg = "La password non può essere vuota."
        msgTipo = "err"
    ElseIf nuovaPwd <> confermaPwd Then
        msg = "Le due password non coincidono."
        msgTipo = "err"
    ElseIf azione = "cambia" Then
        ' Solo la password dell'utente della sessione, e solo conoscendo quella attuale
        attesa = AttesaAccesso(Session("Utente"))
        If attesa > 0 Then
            msg = "Troppi tentativi non riusciti: riprovare fra " & attesa & " secondi."
            msgTipo = "err"
        Else
            esito = CambiaPassword(Session("Utente"), attualePwd, nuovaPwd)
            If esito = UTENTE_SALVATO Then
                msg = "Password aggiornata correttamente per l'utente """ & Session("Utente") & """."
                msgTipo = "ok"
            ElseIf esito = UTENTE_NON_TROVATO Then
                msg = "La password attuale non è corretta."
                msgTipo = "err"
            Else
                msg = "Password non salvata: errore nella scrittura dell'elenco utenti."
                msgTipo = "err"
            End If
        End If
    ElseIf azione = "nuovo" And nuovoUtente = "" Then
        msg = "Inserire il nome della nuova utenza."
        msgTipo = "err"
    ElseIf azione = "nuovo" And Not NomeUtenteValido(nuovoUtente) Then
        msg = "Il nome della nuova utenza non può contenere i caratteri "":"" e ""|""."
        msgTipo = "err"
    ElseIf azione = "nuovo" Then
        ' Un nome esistente (maiuscole indifferenti) non viene mai sovrascritto
        esito = ScriviUtente(nuovoUtente, nuovaPwd, True, False)
        If esito = UTENTE_SALVATO Then
            msg = "Nuova utenza """ & nuovoUtente & """ registrata correttamente."
            msgTipo = "ok"
        ElseIf esito = UTENTE_GIA_ESISTENTE Then
            msg = "L'utenza """ & nuovoUtente & """ esiste già: scegliere un altro nome."
            msgTipo = "err"
        Else
            msg = "Utenza non registrata: errore nella scrittura dell'elenco utenti."
            msgTipo = "err"
        End If
    End If
End If
%>
<!DOCTYPE html>
<html lang="it">
<head>
    <meta charset="UTF-8">
    <meta name="viewport" content="width=device-width, initial-scale=1.0">
    <title>Registrazione Password - <%= HtmlEncode(APP_NAME) %></title>
    <style>
        html, body { min-height: 100%; margin: 0; }
        body {
            background-image: url("Picture/Rettangolo.jpg");
            background-repeat: no-repeat;
            background-position: center center;
            background-attachment: fixed;
            background-size: cover;
            display: flex;
            align-items: center;
            justify-content: center;
            padding: 20px;
            box-sizing: border-box;
            font-family: Arial, Helvetica, sans-serif;
        }
        .box {
            background: #ffffff;
            width: 420px;
            padding: 30px 35px;
            border-radius: 12px;
            box-shadow: 0 10px 30px rgba(0, 0, 0, 0.45);
        }
        .box h1 { color: #2a5db0; text-align: center; margin: 0 0 6px 0; }
        .box h2 { color: #595959; text-align: center; font-size: 0.95rem; font-weight: normal; margin: 0 0 20px 0; }
        .form-group { margin-bottom: 14px; }
        .form-group label { display: block; font-weight: bold; margin-bottom: 6px; color: #333333; }
        .form-group input {
            width: 100%;
            box-sizing: border-box;
            padding: 10px;
            border: 1px solid #bbbbbb;
            border-radius: 6px;
            font-size: 1rem;
        }
        .form-group input:focus {
            outline: none;
            border-color: #4a90e2;
            box-shadow: 0 0 0 3px rgba(74, 144, 226, 0.35);
        }
        .btn-row { display: flex; flex-wrap: wrap; gap: 12px; }
        .btn {
            flex: 1;
            min-width: 120px;
            padding: 11px;
            border: none;
            border-radius: 6px;
            color: #ffffff;
            font-weight: bold;
            font-size: 0.95rem;
            cursor: pointer;
        }
        .btn:hover { opacity: 0.9; }
        .btn-primary { background: linear-gradient(to bottom, #3a6dc0, #2a5db0); }
        .btn-success { background: linear-gradient(to bottom, #1e7e34, #186a2c); }
        .btn-secondary { background: linear-gradient(to bottom, #6c757d, #545b62); }
        .msg { padding: 10px 12px; border-radius: 6px; margin-bottom: 16px; }
        .msg-ok { background: #d4edda; color: #155724; }
        .msg-err { background: #f8d7da; color: #721c24; }
        .info { font-size: 0.8rem; color: #595959; text-align: center; margin-top: 18px; }
        .sep { border-top: 1px solid #e2e2e2; margin: 20px 0; }
    </style>
</head>
<body>
    <div class="box">
        <h1>Registrazione / Cambio Password</h1>
        <h2>Utente corrente: <b><%= HtmlEncode(Session("Utente")) %></b></h2>
<% If msg <> "" Then %>
        <div class="msg msg-<%= HtmlEncode(msgTipo) %>"><%= HtmlEncode(msg) %></div>
<% End If %>
        <!-- Form cambio password utente corrente -->
        <form method="post" action="Registra.asp">
            <input type="hidden" name="azione" value="cambia">
            <%= CampoToken() %>
            <div class="form-group">
                <label for="attualePwd">Password attuale</label>
                <input type="password" id="attualePwd" name="attualePwd" maxlength="50" required>
            </div>
            <div class="form-group">
                <label for="nuovaPwd1">Nuova Password (utente corrente)</label>
                <input type="password" id="nuovaPwd1" name="nuovaPwd" maxlength="50" required>
            </div>
            <div class="form-group">
                <label for="confermaPwd1">Conferma Password</label>
                <input type="password" id="confermaPwd1" name="confermaPwd" maxlength="50" required>
            </div>
            <div class="btn-row">
                <button type="submit" class="btn btn-primary">Cambia Password</button>
            </div>
        </form>
        <div class="sep"></div>
        <!-- Form nuova utenza -->
        <form method="post" action="Registra.asp">
            <input type="hidden" name="azione" value="nuovo">
            <%= CampoToken() %>
            <div class="form-group">
                <label for="nuovoUtente">Nuovo Utente</label>
                <input type="text" id="nuovoUtente" name="nuovoUtente" maxlength="50" value="<%= HtmlEncode(nuovoUtente) %>">
            </div>
            <div class="form-group">
                <label for="nuovaPwd2">Password</label>
                <input type="password" id="nuovaPwd2" name="nuovaPwd" maxlength="50" required>
            </div>
            <div class="form-group">
                <label for="confermaPwd2">Conferma Password</label>
                <input type="password" id="confermaPwd2" name="confermaPwd" maxlength="50" required>
            </div>
            <div class="btn-row">
                <button type="submit" class="btn btn-success">Registra Nuova Utenza</button>
                <button type="button" class="btn btn-secondary" onclick="location.href='Menu.asp';">Ritorno al Menu</button>
            </div>
        </form>
        <p class="info">Le password vengono memorizzate in forma cifrata.</p>
    </div>
</body>
</html>
