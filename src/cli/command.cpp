/*
 * Holds the command table that each command file's CommandRegistrar fills, builds help texts from
 * it and gives commands their argument helpers. Args consumes its list: option, flag and either
 * remove what they match, so a command reads all its options before positional(), which rejects
 * any leftover "--" argument. findProject resolves a project by ID, then by name. showProject and
 * openProjectForSite build on it and copy the project into the application state that the
 * generators read.
 */
#include "command.h"

namespace zolvent::cli {

// The vector is a function-local static, so it exists before any registrar in another file pushes
// into it, whatever order static initialisation takes.
std::vector<Command>& commands() {
    static std::vector<Command> list;
    return list;
}

// Matches the exact name, case-sensitively, and returns nullptr for an unknown one. The pointer
// stays valid while no further command is registered.
const Command* findCommand(const QString& name) {
    for (const Command& c : commands()) {
        if (c.name == name)
            return &c;
    }
    return nullptr;
}

QString commonHelp() {
    return QStringLiteral(
        "Opzioni globali (prima o dopo il comando):\n"
        "  --home DIR    cartella del programma (predefinita: quella dell'eseguibile)\n"
        "  --yes, --no   risposta alle domande Sì/No; senza, su un terminale la domanda viene\n"
        "                posta, altrimenti vale il pulsante predefinito della domanda\n"
        "  --quiet       stampa solo gli errori\n"
        "  --help, -h    l'aiuto (zolvent help COMANDO: l'aiuto del comando)\n\n"
        "Stato di uscita: 0 lavoro eseguito, 1 lavoro non riuscito o rifiutato a una domanda,\n"
        "2 uso errato (comando, opzione, progetto o tabella sconosciuti).\n");
}

QString commandHelp(const Command& c) {
    QString text = QStringLiteral("Uso: zolvent [opzioni globali] ") + c.usage +
                   QStringLiteral("\n\n") + c.summary + QStringLiteral("\n");
    // A trailing newline is added when details lack one, so a blank line always comes before the
    // common help.
    if (!c.details.isEmpty())
        text += u'\n' + c.details + (c.details.endsWith(u'\n') ? QString() : QStringLiteral("\n"));
    return text + u'\n' + commonHelp();
}

void note(CommandContext& ctx, const QString& text) {
    if (!ctx.ui.quiet)
        ctx.out << text << "\n";
}

// Only the first occurrence is taken. With "--page a --page b" the result is "a", and "--page b"
// stays behind for positional() to reject. "--name=" yields an empty string, and "--page --x"
// takes "--x" as the value.
std::optional<QString> Args::option(const QString& name) {
    const QString flagName = QStringLiteral("--") + name;
    for (qsizetype i = 0; i < args_.size(); ++i) {
        if (args_[i] == flagName) {
            if (i + 1 >= args_.size())
                throw UsageError(QStringLiteral("manca il valore di %1").arg(flagName));
            const QString v = args_[i + 1];
            // Removes both the option and its value, so positional() sees neither.
            args_.remove(i, 2);
            return v;
        }
        if (args_[i].startsWith(flagName + u'=')) {
            const QString v = args_[i].mid(flagName.size() + 1);
            args_.remove(i);
            return v;
        }
    }
    return std::nullopt;
}

bool Args::flag(const QString& name) {
    // removeAll drops every repetition, so "--all --all" counts as one flag.
    return args_.removeAll(QStringLiteral("--") + name) > 0;
}

QStringList Args::positional() const {
    // Only arguments starting with "--" are rejected; "-x" passes as a positional.
    for (const QString& a : args_) {
        if (a.startsWith(QStringLiteral("--")))
            throw UsageError(QStringLiteral("opzione sconosciuta %1").arg(a));
    }
    return args_;
}

QString Args::onlyPositional(const QString& missing) const {
    const QStringList pos = positional();
    // No positional and two positionals both raise the caller's message.
    if (pos.size() != 1)
        throw UsageError(missing);
    return pos[0];
}

std::optional<bool> Args::either(const QString& yes, const QString& no) {
    const bool y = flag(yes);
    const bool n = flag(no);
    if (y && n)
        throw UsageError(QStringLiteral("--%1 e --%2 si escludono").arg(yes, no));
    if (y || n)
        return y;
    return std::nullopt;
}

repo::Progetto findProject(repo::Repository& repo, const QString& idOrName) {
    bool isId = false;
    // A numeric string with no project of that ID falls through to the name search, so a project
    // named "12" is still found when no project has ID 12.
    const int id = idOrName.toInt(&isId);
    if (isId) {
        if (auto p = repo.progetto(id))
            return *p;
    }
    for (const auto& p : repo.progetti()) {
        if (p.Nomeprogetto.compare(idOrName, Qt::CaseInsensitive) == 0)
            return p;
    }
    throw UsageError(QStringLiteral("progetto %1 non trovato").arg(idOrName));
}

repo::Progetto showProject(CommandContext& ctx, const QString& idOrName) {
    const repo::Progetto p = findProject(ctx.repo, idOrName);
    // The project's fields are copied into the shared myStruct. useMetadata is set separately
    // below.
    core::SettaVariabili(ctx.app.state.myStruct, p.ID, p.Nomeprogetto, p.Database, p.DirDBLocale,
                         p.DirDestinazioneAsp, p.ServerMaphPath, p.Autore, p.GridNRow);
    ctx.app.state.myStruct.useMetadata = p.useMetadata;
    return p;
}

repo::Progetto openProjectForSite(CommandContext& ctx, const QString& idOrName) {
    const repo::Progetto p = showProject(ctx, idOrName);
    core::AppState& s = ctx.app.state;
    // Records the project's database as the current one before the destination folder is checked.
    s.DatabaseCorrente = p.Database;
    if (p.DirDestinazioneAsp.trimmed().isEmpty())
        throw UsageError(
            QStringLiteral("il progetto %1 non ha la cartella di destinazione (project set --dest)")
                .arg(p.Nomeprogetto));
    return p;
}

} // namespace zolvent::cli
