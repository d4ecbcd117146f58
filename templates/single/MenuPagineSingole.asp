<%
' Menu delle pagine singole del progetto
Response.CodePage = 65001
Response.Charset = "utf-8"
%>
<!DOCTYPE html>
<html lang="it">
<head>
 <!-- scritto da menu pagine singole -->
    <meta charset="UTF-8">
    <meta name="viewport" content="width=device-width, initial-scale=1.0">
    <title>Menu Principale - ⟪titolo⟫</title>
    <style>
        html, body { min-height: 100%; margin: 0; }
        body {
            background-image: url("Picture/Rettangolo.jpg");
            background-repeat: no-repeat;
            background-position: center center;
            background-attachment: fixed;
            background-size: cover;
            display: flex;
            flex-direction: column;
            align-items: center;
            justify-content: flex-start;
            padding-top: 20px;
            font-family: Arial, Helvetica, sans-serif;
        }
        .header-box {
            background: #ffffff;
            border-radius: 10px;
            box-shadow: 0 4px 15px rgba(0, 0, 0, 0.3);
            padding: 12px 25px;
            margin-bottom: 25px;
            display: flex;
            flex-wrap: wrap;
            align-items: center;
            justify-content: center;
            gap: 25px;
        }
        .header-box h1 { color: #1a3a6e; font-size: 1.4rem; margin: 0; }
        .utente { font-size: 0.9rem; color: #666666; }
        .btn-header {
            border: none;
            border-radius: 6px;
            padding: 9px 16px;
            color: #ffffff;
            font-weight: bold;
            cursor: pointer;
            box-shadow: 0 3px 8px rgba(0, 0, 0, 0.3);
        }
        .btn-header:hover { transform: translateY(1px); }
        .btn-reg { background: linear-gradient(to bottom, #1e7e34, #186a2c); }
        .btn-danger { background: linear-gradient(to bottom, #dc3545, #a71d2a); }
        .container {
            display: flex;
            flex-wrap: wrap;
            justify-content: center;
            gap: 40px;
            padding: 10px;
        }
        .colonna { display: flex; flex-direction: column; gap: 18px; }
        .btn {
            width: 220px;
            height: 52px;
            font-size: 16px;
            font-weight: bold;
            color: #ffffff;
            border: none;
            border-radius: 8px;
            background: linear-gradient(to bottom, #3a6dc0, #2a5db0);
            box-shadow: 0 6px 14px rgba(0, 0, 0, 0.45);
            cursor: pointer;
        }
        .btn:hover { background: linear-gradient(to bottom, #2f62b0, #1f4c94); transform: translateY(2px); }
        .btn:active { transform: translateY(3px); }
        .version {
            position: fixed;
            bottom: 10px;
            right: 15px;
            font-size: 0.8rem;
            color: #ffffff;
            background: #1a3a6e;
            padding: 2px 8px;
            border-radius: 4px;
            text-shadow: 1px 1px 2px #000000;
            margin: 0;
        }
    </style>
</head>
<body>
<br><br>
    <!-- Header fisso con titolo e azioni -->
    <div class="header-box">
        <h1>Procedure Asp "⟪titolo⟫"</h1>
        <span class="utente">Utente: <b><%= Server.HTMLEncode(Session("Utente") & "") %></b></span>
        <button type="button" class="btn-header btn-danger" onclick="logoutApp();"><b>Logout</b></button>
    </div>
<br><br>
    <!-- Container a 3 colonne di pulsanti -->
⟪pulsanti⟫    <p class="version">Versione: 1.0.0</p>
    <script>
        /* ============================================================
           verificaSfondoBody
           Verifica che il body mostri lo sfondo Picture/Rettangolo.jpg
           a tutto schermo e che l'immagine sia caricabile.
           ============================================================ */
⟪function⟫
        document.addEventListener("DOMContentLoaded", function () {
            verificaSfondoBody(function (ok, messaggio) {
                if (window.console && console.log) {
                    console.log("[Sfondo body] " + (ok ? "OK: " : "ERRORE: ") + messaggio);
                }
            });
        });

        function logoutApp() {
            if (confirm("Vuoi davvero uscire dall'applicazione?")) {
                location.href = "Logout.asp";
            }
        }
    </script>
</body>
</html>
