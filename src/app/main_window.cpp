#include "main_window.h"

#include "core/format.h"
#include "core/procedure.h"
#include "core/text_file.h"
#include "dialogs.h"
#include "main_commands.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace zolvent::app {

namespace {

// Rows of the picked table shown in the data tab.
constexpr int kRigheDati = 200;

QLabel* makeLabel(QWidget* parent, const char* name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QCheckBox* makeCheck(std::array<QCheckBox*, 13>& checks, QWidget* parent, int n,
                     const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(QStringLiteral("Check%1").arg(n));
    checks.at(static_cast<size_t>(n)) = c;
    return c;
}

void setState(QCheckBox* box, long long value) {
    switch (value) {
    case 0:
        box->setCheckState(Qt::Unchecked);
        break;
    case 1:
        box->setCheckState(Qt::Checked);
        break;
    case 2:
        box->setTristate(true);
        box->setCheckState(Qt::PartiallyChecked);
        break;
    default:
        break; // not a check-box state: the option stays as it was
    }
}

int stateOf(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

QTableView* makeGrid(QWidget* parent, const char* name) {
    auto* g = new RecordGrid(parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

} // namespace

MainWindow::MainWindow(core::Application& app, repo::Repository& repo, core::Ui& ui,
                       QWidget* parent)
    : QDialog(parent), ctx_{app, repo, ui}, tables_(repo, ui, this), fields_(repo, ui, this),
      rows_(this), background_(backgroundPicture(app.folder.root())) {
    setObjectName(QStringLiteral("Generatore"));
    setWindowTitle(QStringLiteral("Zolvent"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    commands_ = new MainCommands(*this);
    build();

    // Before loading: the folder of the sites' database copies.
    const QString mdbFolder = webFolder(app.settings, QStringLiteral("mdb-database"));
    if (!QFileInfo(mdbFolder).isDir()) {
        if (!QDir().mkpath(mdbFolder))
            ui.message(QStringLiteral("Errore: impossibile creare la cartella ") + mdbFolder,
                       core::Icon::None, QString());
    }
    load();
}

MainWindow::~MainWindow() = default;

void MainWindow::build() {
    auto* root = new QVBoxLayout(this);
    buildMenus();
    SSTab1_ = new QTabWidget(this);
    SSTab1_->setObjectName(QStringLiteral("SSTab1"));
    // A long project name in the tab's caption does not widen the window.
    SSTab1_->setUsesScrollButtons(true);
    SSTab1_->setElideMode(Qt::ElideRight);
    SSTab1_->addTab(buildTab0(), QString());
    grid3_ = makeGrid(this, "TDBGrid3");
    grid3_->setModel(&rows_);
    grid3_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SSTab1_->addTab(grid3_, QStringLiteral("Dati della tabella"));
    connect(SSTab1_, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);
    root->addWidget(SSTab1_);
    buildHiddenFrames();

    // Enter in a grid or a field clicks nothing (no button is a default button).
    noDefaultButtons(this);

    auto* esc = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(esc, &QShortcut::activated, commands_, &MainCommands::aiuto);

    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? std::min(1500, screen->availableGeometry().width() - 20) : 1500;
    resize(width, std::min(900, screen ? screen->availableGeometry().height() - 60 : 900));
}

void MainWindow::buildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    auto entry = [this](QMenu* menu, const char* name, const QString& caption,
                        void (MainCommands::*slot)()) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (slot)
            connect(a, &QAction::triggered, commands_, slot);
        return a;
    };

    QMenu* progetto = bar->addMenu(QStringLiteral("Progetto"));
    progetto->setObjectName(QStringLiteral("mnuProgetto"));
    entry(progetto, "mnuApri", QStringLiteral("Apri - Crea - Cambia Progetto"), nullptr);
    progetto->menuAction()->setVisible(false);

    QMenu* scrivi = bar->addMenu(QStringLiteral("&Scrivi Nuovo Progetto"));
    scrivi->setObjectName(QStringLiteral("mnuScriviNuovoProgetto"));
    entry(scrivi, "mnuCreaLog", QStringLiteral("&Crea Log di struttura Database"),
          &MainCommands::creaLogStruttura);
    mnuElabora_ = entry(scrivi, "MNUeLABORA", QStringLiteral("&Elabora LOG e crea nuovo Database"),
                        &MainCommands::elabora);
    entry(scrivi, "mnuSelezionaDatabase", QStringLiteral("Seleziona nuovo Database da elaborare"),
          &MainCommands::analisiDatabase)
        ->setVisible(false);

    QMenu* genera = bar->addMenu(QStringLiteral("&Genera Progetto Asp"));
    genera->setObjectName(QStringLiteral("mnuGenera"));
    entry(genera, "mnuPaginaUnica", QStringLiteral("Progetto &Unica ASP con Include"),
          &MainCommands::paginaUnica);
    entry(genera, "mnuNuovoGenera", QStringLiteral("&Genera progetto ASP ( con piu pagine ASP)"),
          &MainCommands::generaSito);
    entry(genera, "mnuScritturaCampi", QStringLiteral("VIsualizza Scrittura Campi tabelle e query"),
          &MainCommands::scritturaCampi)
        ->setVisible(false);
    QMenu* utility = genera->addMenu(QStringLiteral("U&tility"));
    utility->setObjectName(QStringLiteral("mnuUtility"));
    entry(utility, "mnuMenuPagine", QStringLiteral("Crea M&enu Utilizzando le pagine singol"),
          &MainCommands::menuPagineSingole);
    entry(utility, "mnuListaTabelle", QStringLiteral("&Visualizza Lista Tabelle e query"),
          &MainCommands::visualizzaLista);
    entry(utility, "mnuCreaDirectory", QStringLiteral("Crea &Nuova directory"),
          &MainCommands::creaNuovaDirectory);
    entry(utility, "mnuGuidaIIS", QStringLiteral("G&uida Configurazione IIS"),
          &MainCommands::guidaIIS);
    entry(utility, "mnuManualeAsp", QStringLiteral("Manuale &Asp - IIs"),
          &MainCommands::manualeAsp);
    entry(utility, "mnuManuale", QStringLiteral("&Manuale"), &MainCommands::manuale);
    entry(utility, "mnuErroriIIS", QStringLiteral("E&rrori IIS"), &MainCommands::erroriIIS);

    QAction* esci = bar->addAction(QStringLiteral("&Esci"));
    esci->setObjectName(QStringLiteral("mnuEsci"));
    connect(esci, &QAction::triggered, commands_, &MainCommands::esci);
    QAction* help = bar->addAction(QStringLiteral("       &?       "));
    help->setObjectName(QStringLiteral("mnuHelp"));
    connect(help, &QAction::triggered, commands_, &MainCommands::aiuto);
    mnuVersione_ = bar->addAction(QString());
    mnuVersione_->setObjectName(QStringLiteral("mnuversione"));
    mnuVersione_->setEnabled(false);
    menuBarOnF10(this, bar);
}

QWidget* MainWindow::buildTab0() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("Tab0"));
    page->installEventFilter(this);
    auto* grid = new QGridLayout(page);

    // Tables.
    auto* left = new QVBoxLayout;
    lblStatus_ = makeLabel(page, "lblStatus", QStringLiteral("Tabelle"));
    lblStatus_->setToolTip(QStringLiteral("Elenco Tabelle"));
    left->addWidget(lblStatus_);
    grid1_ = makeGrid(page, "TDBGrid1");
    grid1_->setModel(&tables_);
    // The name takes the room left, so "Stampa" and "Query" stay in view on small screens;
    // a name cut short shows whole in its tooltip.
    grid1_->horizontalHeader()->setStretchLastSection(false);
    grid1_->horizontalHeader()->setSectionResizeMode(TabelleModel::NomeTabella,
                                                     QHeaderView::Stretch);
    grid1_->setColumnWidth(TabelleModel::ID, 50);
    grid1_->setColumnWidth(TabelleModel::Stampa, 55);
    grid1_->setColumnWidth(TabelleModel::Query, 55);
    grid1_->setMinimumWidth(260);
    left->addWidget(grid1_, 1);
    connect(grid1_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::onTablesRowChanged);
    connect(grid1_, &QTableView::doubleClicked, this, &MainWindow::pickTable);
    // Space ticks "Stampa" of the current row, whichever of its cells is current.
    grid1_->installEventFilter(this);
    // The field list follows the current row, also when moved with the keys; rows passed
    // over quickly are not read.
    pickTimer_ = new QTimer(this);
    pickTimer_->setSingleShot(true);
    pickTimer_->setInterval(150);
    connect(pickTimer_, &QTimer::timeout, this, &MainWindow::pickTable);
    QLabel* hint = makeLabel(
        page, "Label5",
        QStringLiteral("PER GENERARE LE PAGINE ASP, SI DEVONO SELEZIONARE PRIMA LE PABELLE, "
                       "CLICCANDO SU \"SELEZIONA\" OPPURE CLICCA SUL BOTTONE \"SELEZIONA...\""));
    hint->setWordWrap(true);
    left->addWidget(hint);
    command5_ = new QPushButton(QStringLiteral("Seleziona tutte le tabelle"), page);
    command5_->setObjectName(QStringLiteral("Command5"));
    connect(command5_, &QPushButton::clicked, commands_, &MainCommands::selezionaTutte);
    left->addWidget(command5_);
    QCheckBox* check8 = makeCheck(checks_, page, 8, QStringLiteral("Salvataggio in FaiBackup"));
    connect(check8, &QCheckBox::toggled, commands_, &MainCommands::backupToggled);
    left->addWidget(check8);
    chkMetadati_ = new QCheckBox(QStringLiteral("Usa le proprietà del database"), page);
    chkMetadati_->setObjectName(QStringLiteral("chkMetadati"));
    chkMetadati_->setToolTip(
        QStringLiteral("Pagine costruite con le proprietà che Access tiene per tabelle e campi "
                       "(etichette, descrizioni, campi richiesti, valori predefiniti, regole di "
                       "convalida, formati, elenchi) e con le relazioni fra le tabelle"));
    connect(chkMetadati_, &QCheckBox::toggled, commands_, &MainCommands::metadataToggled);
    left->addWidget(chkMetadati_);
    label3_ = makeLabel(page, "Label3", QStringLiteral("**  Salvataggio FaiBackup Effettuato **"));
    label3_->hide();
    left->addWidget(label3_);
    hint->setMinimumWidth(0);
    grid->addLayout(left, 0, 0);

    // Fields and the query text.
    auto* middle = new QVBoxLayout;
    elenco_ = makeLabel(page, "Elenco", QStringLiteral("Elenco Campi"));
    middle->addWidget(elenco_);
    lblStatus2_ = makeLabel(page, "lblStatus2", QStringLiteral("Nome Campi"));
    lblStatus2_->setToolTip(QStringLiteral("Elenco Campi della tabella selezionata"));
    middle->addWidget(lblStatus2_);
    grid2_ = makeGrid(page, "TDBGrid2");
    grid2_->setModel(&fields_);
    grid2_->horizontalHeader()->setStretchLastSection(false);
    grid2_->horizontalHeader()->setSectionResizeMode(CampiModel::Campo, QHeaderView::Stretch);
    grid2_->setColumnWidth(CampiModel::Tipo, 80);
    grid2_->setColumnWidth(CampiModel::Size, 45);
    grid2_->setColumnWidth(CampiModel::Index, 45);
    grid2_->setColumnWidth(CampiModel::Seleziona, 70);
    grid2_->setMinimumWidth(260);
    connect(grid2_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &MainWindow::onFieldsRowChanged);
    middle->addWidget(grid2_, 1);
    text6_ = new QPlainTextEdit(page);
    text6_->setObjectName(QStringLiteral("Text6"));
    text6_->setReadOnly(true);
    text6_->setMaximumHeight(140);
    text6_->hide();
    middle->addWidget(text6_);
    grid->addLayout(middle, 0, 1);

    // Source database, destination, site buttons.
    // The right panel scrolls when the window is too small for it: the grids keep their room.
    auto* rightPanel = new QWidget;
    rightPanel->setObjectName(QStringLiteral("PannelloDestro"));
    rightPanel->setAutoFillBackground(false);
    auto* right = new QVBoxLayout(rightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    auto* source = new QGroupBox(QStringLiteral("Database in esame   "), page);
    source->setObjectName(QStringLiteral("FrameDatabase"));
    auto* sourceLayout = new QGridLayout(source);
    sourceLayout->addWidget(makeLabel(source, "Label6", QStringLiteral("Database utilizzato :")), 0,
                            0);
    label1_5_ = makeLabel(source, "Label1_5", QString());
    label1_5_->setWordWrap(true);
    label1_5_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sourceLayout->addWidget(label1_5_, 0, 1);
    QLabel* label2 = makeLabel(source, "Label2",
                               QStringLiteral("Directory sul server - utilizza Server.MapPath("));
    label2->setToolTip(QStringLiteral(
        "Posizione del Database sul Server ...Esempio:    /mdb-database/Esempio.mdb"));
    sourceLayout->addWidget(label2, 1, 0, 1, 2);
    auto* text4 = new DoubleClickLineEdit(source);
    texts_[4] = text4;
    text4->setObjectName(QStringLiteral("Text4"));
    connect(text4, &DoubleClickLineEdit::doubleClicked, commands_,
            &MainCommands::apriCopiaDatabase);
    sourceLayout->addWidget(text4, 2, 0, 1, 2);
    right->addWidget(source);

    auto* dest = new QGroupBox(QStringLiteral("Directory del progetto da scrivere "), page);
    dest->setObjectName(QStringLiteral("FrameDestinazione"));
    auto* destLayout = new QGridLayout(dest);
    QLabel* label17 = makeLabel(dest, "Label1_7", QStringLiteral("Directory di destinazione: "));
    label17->setToolTip(QStringLiteral("Deve stare sempre dentro C:\\inetpub\\wwroot\\"));
    destLayout->addWidget(label17, 0, 0, 1, 2);
    auto* text3 = new DoubleClickLineEdit(dest);
    texts_[3] = text3;
    text3->setObjectName(QStringLiteral("Text3"));
    connect(text3, &DoubleClickLineEdit::doubleClicked, commands_, &MainCommands::creaDestinazione);
    destLayout->addWidget(text3, 1, 0);
    auto* command2 = new QPushButton(QStringLiteral("Scegli"), dest);
    command2->setObjectName(QStringLiteral("Command2"));
    connect(command2, &QPushButton::clicked, commands_, &MainCommands::scegliDestinazione);
    destLayout->addWidget(command2, 1, 1);
    destLayout->addWidget(
        makeCheck(checks_, dest, 12, QStringLiteral("Inserisci  Controllo LoginOK e IdUtente")), 2,
        0, 1, 2);
    destLayout->addWidget(makeLabel(dest, "Label4", QStringLiteral("Autore")), 3, 0, 1, 2);
    auto* text5 = new QLineEdit(dest);
    texts_[5] = text5;
    text5->setObjectName(QStringLiteral("Text5"));
    destLayout->addWidget(text5, 4, 0, 1, 2);
    destLayout->addWidget(
        makeCheck(checks_, dest, 7, QStringLiteral("Visualizza Editor a fine creazione Progetto")),
        5, 0, 1, 2);
    destLayout->addWidget(
        makeCheck(checks_, dest, 11, QStringLiteral("Creazione Progetto per ARUBA")), 6, 0, 1, 2);
    label8_ = makeLabel(dest, "Label8", QString());
    destLayout->addWidget(label8_, 7, 0, 1, 2);
    right->addWidget(dest);

    auto* siteButtons = new QHBoxLayout;
    auto* command3 = new QPushButton(QStringLiteral("LocalHost ..."), page);
    command3->setObjectName(QStringLiteral("Command3"));
    connect(command3, &QPushButton::clicked, commands_, &MainCommands::localHost);
    auto* command4 = new QPushButton(QStringLiteral("Aruba ..."), page);
    command4->setObjectName(QStringLiteral("Command4"));
    connect(command4, &QPushButton::clicked, commands_, &MainCommands::aruba);
    siteButtons->addWidget(command3);
    siteButtons->addWidget(command4);
    right->addLayout(siteButtons);
    right->addStretch(1);
    auto* rightScroll = new QScrollArea(page);
    rightScroll->setObjectName(QStringLiteral("ScorrimentoDestro"));
    rightScroll->setWidget(rightPanel);
    rightScroll->setWidgetResizable(true);
    rightScroll->setFrameShape(QFrame::NoFrame);
    rightScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rightScroll->setMinimumWidth(160);
    rightScroll->viewport()->setAutoFillBackground(false);
    grid->addWidget(rightScroll, 0, 2);

    label7_ = makeLabel(page, "Label7", QString());
    label7_->setWordWrap(true);
    QFont bold = label7_->font();
    bold.setBold(true);
    label7_->setFont(bold);
    grid->addWidget(label7_, 1, 0, 1, 3);
    progress_ = new QProgressBar(page);
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setValue(0);
    progress_->hide(); // shown while a long job runs
    grid->addWidget(progress_, 2, 0, 1, 3);
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 3);
    return page;
}

void MainWindow::buildHiddenFrames() {
    // Options kept for the settings log only: never shown.
    hiddenFrames_ = new QWidget(this);
    hiddenFrames_->setObjectName(QStringLiteral("OpzioniNascoste"));
    hiddenFrames_->hide();
    auto* layout = new QVBoxLayout(hiddenFrames_);

    auto* login = new QGroupBox(QStringLiteral("Login   "), hiddenFrames_);
    auto* loginLayout = new QGridLayout(login);
    QCheckBox* check1 = makeCheck(checks_, login, 1, QStringLiteral("Crea"));
    check1->setEnabled(false);
    loginLayout->addWidget(check1, 0, 0, 1, 2);
    loginLayout->addWidget(new QLabel(QStringLiteral("UserName"), login), 1, 0);
    auto* text1 = new QLineEdit(ctx_.app.settings.initialUser, login);
    texts_[1] = text1;
    text1->setObjectName(QStringLiteral("Text1"));
    loginLayout->addWidget(text1, 1, 1);
    loginLayout->addWidget(new QLabel(QStringLiteral("Password"), login), 2, 0);
    auto* text2 = new QLineEdit(ctx_.app.settings.initialPassword, login);
    texts_[2] = text2;
    text2->setObjectName(QStringLiteral("Text2"));
    text2->setEchoMode(QLineEdit::Password);
    loginLayout->addWidget(text2, 2, 1);
    connect(text1, &QLineEdit::editingFinished, this, &MainWindow::onLoginTextLeft);
    connect(text2, &QLineEdit::editingFinished, this, &MainWindow::onLoginTextLeft);
    layout->addWidget(login);

    auto* menu = new QGroupBox(QStringLiteral("Menu Generale   "), hiddenFrames_);
    auto* menuLayout = new QVBoxLayout(menu);
    QCheckBox* check2 = makeCheck(checks_, menu, 2, QStringLiteral("Crea"));
    QCheckBox* check5 = makeCheck(checks_, menu, 5, QStringLiteral("Su 1 colonna"));
    QCheckBox* check6 = makeCheck(checks_, menu, 6, QStringLiteral("Su 2 colonne"));
    check5->setEnabled(false);
    check6->setEnabled(false);
    menuLayout->addWidget(check2);
    menuLayout->addWidget(check5);
    menuLayout->addWidget(check6);
    connect(check2, &QCheckBox::toggled, this, &MainWindow::onCheck2Toggled);
    connect(check5, &QCheckBox::toggled, this, &MainWindow::onCheck5Toggled);
    connect(check6, &QCheckBox::toggled, this, &MainWindow::onCheck6Toggled);
    layout->addWidget(menu);

    auto* pageMenu = new QGroupBox(QStringLiteral("Menu  su pagina   "), hiddenFrames_);
    auto* pageMenuLayout = new QVBoxLayout(pageMenu);
    pageMenuLayout->addWidget(makeCheck(checks_, pageMenu, 3, QStringLiteral("Crea")));
    layout->addWidget(pageMenu);

    auto* input = new QGroupBox(QStringLiteral("Pagina configurazione INPUT "), hiddenFrames_);
    auto* inputLayout = new QVBoxLayout(input);
    QCheckBox* check4 = makeCheck(checks_, input, 4, QStringLiteral("Crea"));
    check4->setChecked(true);
    check4->setEnabled(false);
    inputLayout->addWidget(check4);
    layout->addWidget(input);

    auto* pages = new QGroupBox(
        QStringLiteral("Seleziona le tabelle da aggiungere al progetto ASP "), hiddenFrames_);
    auto* pagesLayout = new QVBoxLayout(pages);
    QCheckBox* check9 = makeCheck(checks_, pages, 9, QStringLiteral("Tutte le pagine"));
    QCheckBox* check10 = makeCheck(checks_, pages, 10, QStringLiteral("Pagine selezionate"));
    pagesLayout->addWidget(check9);
    pagesLayout->addWidget(check10);
    connect(check9, &QCheckBox::toggled, this, &MainWindow::onCheck9Toggled);
    connect(check10, &QCheckBox::toggled, this, &MainWindow::onCheck10Toggled);
    layout->addWidget(pages);
}

// --- Option rules

void MainWindow::onCheck2Toggled(bool on) {
    check(5)->setEnabled(on);
    check(6)->setEnabled(on);
}

void MainWindow::onCheck5Toggled(bool on) {
    if (on && check(6)->isChecked())
        check(6)->setChecked(false);
}

void MainWindow::onCheck6Toggled(bool on) {
    if (on && check(5)->isChecked())
        check(5)->setChecked(false);
}

void MainWindow::onCheck9Toggled(bool on) {
    if (on && check(10)->isChecked())
        check(10)->setChecked(false);
}

void MainWindow::onCheck10Toggled(bool on) {
    if (on && check(9)->isChecked())
        check(9)->setChecked(false);
}

void MainWindow::onLoginTextLeft() {
    check(1)->setEnabled(!text(1)->text().isEmpty() && !text(2)->text().isEmpty());
}

// --- Loading and showing

void MainWindow::load() {
    core::Procedure step(ctx_.ui, QStringLiteral("Errore Form_Load: "),
                         QStringLiteral("#@!?^)(%]&#"));
    const core::MyStruct& s = ctx_.app.state.myStruct;
    step.step([&] {
        SSTab1_->setTabText(0, QStringLiteral("APPLICAZIONE -> ") + s.Nomeprogetto +
                                   QStringLiteral(" IdProgetto ") + QString::number(s.ID));
    });
    step.step([&] {
        // The database under examination: the one remembered for the project, else its own.
        const QString file = ctx_.app.folder.path(QStringLiteral("LOG/LogMdb(%1).txt").arg(s.ID));
        QString path;
        if (QFileInfo::exists(file)) {
            const QStringList lines = core::readTextLines(file);
            if (!lines.isEmpty())
                path = lines.front();
        }
        if (path.isEmpty()) {
            path = s.DirDBLocale;
            QDir().mkpath(QFileInfo(file).absolutePath());
            core::TextFile().line(path).save(file);
        }
        label1_5_->setText(path);
        if (!path.isEmpty()) {
            const QString name =
                path.mid(std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')) + 1);
            text(4)->setText(webFolder(ctx_.app.settings, QStringLiteral("mdb-database")) +
                             QDir::separator() + name);
        }
    });
    step.step([&] { tables_.load(s.ID); });
    step.step([&] { fields_.clear(); });
    step.step([&] {
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        const QString built =
            exe.lastModified().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")).left(10);
        mnuVersione_->setText(QString(25, u' ') + QStringLiteral("Versione : ") +
                              QStringLiteral(ZOLVENT_VERSION) +
                              QStringLiteral("   -    Compilazione del ") + built);
    });
    step.step([&] { mnuElabora_->setEnabled(true); });
}

void MainWindow::showSteps() {
    core::AppState& state = ctx_.app.state;
    const core::MyStruct& s = state.myStruct;
    auto quietly = [](auto&& f) {
        try {
            f();
        } catch (const std::exception&) {
            // Showing goes on whatever fails.
        }
    };
    quietly([&] {
        label8_->setText(QStringLiteral("IdProgetto = ") + QString::number(s.ID));
        SSTab1_->setToolTip(QString());
    });
    quietly([&] { restoreOptions(); });
    state.DatabaseCorrente = s.Database;
    quietly([&] {
        check(1)->setEnabled(!text(1)->text().isEmpty() && !text(2)->text().isEmpty());
        check(5)->setEnabled(check(2)->isChecked());
        check(6)->setEnabled(check(2)->isChecked());
        if (check(5)->isChecked() && check(6)->isChecked())
            check(6)->setChecked(false);
        if (check(9)->isChecked() && check(10)->isChecked())
            check(10)->setChecked(false);
    });
    quietly([&] {
        // The project's own record, as the window may outlive an edit made elsewhere.
        bool use = s.useMetadata;
        if (const std::optional<repo::Progetto> p = ctx_.repo.progetto(s.ID))
            use = p->useMetadata;
        state.myStruct.useMetadata = use;
        const QSignalBlocker quiet(chkMetadati_);
        chkMetadati_->setChecked(use);
    });
    quietly([&] {
        if (ctx_.app.folder.exists(u"ScriviFaiBackup.TXT"))
            check(8)->setChecked(true);
        label3_->setVisible(state.FlagBackupFatto);
    });
    quietly([&] {
        label7_->setText(QStringLiteral("IdProgetto : ") + QString::number(s.ID) +
                         QStringLiteral("     -      Progetto : ") + s.Nomeprogetto +
                         QStringLiteral("     - Database: ") + s.Database);
        label1_5_->setText(s.DirDBLocale);
        text(4)->setText(s.ServerMaphPath.isEmpty() || s.Database.isEmpty()
                             ? QString()
                             : core::joinPath(s.ServerMaphPath, s.Database));
        text(3)->setText(s.DirDestinazioneAsp);
        text(5)->setText(s.Autore);
    });
    quietly([&] {
        // The site's copy of the database is made once, never refreshed here.
        const QString copy = text(4)->text();
        if (copy.isEmpty() || QFileInfo::exists(copy) || !QFileInfo(s.DirDBLocale).isFile())
            return;
        QDir().mkpath(QFileInfo(copy).absolutePath());
        // Whole or not at all: a half copy would stand for the database from then on.
        core::copyFileAtomic(s.DirDBLocale, copy);
    });
    quietly([&] {
        if (tables_.rowCount() > 0)
            setCurrentTableRow(0);
        pickTable();
        SSTab1_->setCurrentIndex(0);
    });
}

void MainWindow::restoreOptions() {
    const QString file = ctx_.app.folder.path(
        QStringLiteral("LOG/LogoZolvent(%1).txt").arg(ctx_.app.state.myStruct.ID));
    if (!QFileInfo::exists(file))
        return;
    const QStringList lines = core::readTextLines(file);
    auto value = [&](int line) {
        return line <= lines.size() ? core::readNumber(lines.at(line - 1)) : 0LL;
    };
    // One after the other, so the option rules act as they do on a click.
    setState(check(1), value(1));
    setState(check(2), value(5));
    setState(check(5), value(6));
    setState(check(6), value(7));
    check(5)->setEnabled(value(8) != 0);
    check(6)->setEnabled(value(9) != 0);
    setState(check(3), value(10));
    setState(check(9), value(11));
    setState(check(10), value(12));
    setState(check(7), value(13));
    setState(check(11), value(14));
    setState(check(12), value(15));
}

site::RunOptions MainWindow::options() const {
    site::RunOptions o;
    o.check1 = stateOf(check(1));
    o.text1 = text(1)->text();
    o.text3 = text(3)->text();
    o.check2 = stateOf(check(2));
    o.check5 = stateOf(check(5));
    o.check6 = stateOf(check(6));
    o.check5Enabled = check(5)->isEnabled();
    o.check6Enabled = check(6)->isEnabled();
    o.check3 = stateOf(check(3));
    o.check9 = stateOf(check(9));
    o.check10 = stateOf(check(10));
    o.check7 = stateOf(check(7));
    o.check11 = stateOf(check(11));
    o.check12 = stateOf(check(12));
    o.text5 = text(5)->text();
    return o;
}

int MainWindow::currentTableRow() const {
    const QModelIndex i = grid1_->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void MainWindow::setCurrentTableRow(int row) {
    grid1_->setCurrentIndex(tables_.index(row, TabelleModel::NomeTabella));
}

void MainWindow::pickTable() {
    pickTimer_->stop();
    core::Procedure step(ctx_.ui, QStringLiteral("Errore tdbgrid.dblclick : "),
                         QStringLiteral("KO"));
    keepFirstTab = true;
    const repo::Tabella* t = tables_.at(currentTableRow());
    if (!t)
        return;
    const repo::Tabella table = *t;
    elenco_->setText(QStringLiteral("Elenco Campi Tabella ") + table.NomeTabella);
    step.step([&] {
        fields_.load(table.ID);
        if (fields_.rowCount() > 0)
            grid2_->setCurrentIndex(fields_.index(0, CampiModel::Campo));
    });
    step.step([&] {
        const QString source = ctx_.app.state.myStruct.DirDBLocale;
        rows_.setRows(SourceRows{});
        // A query has no rows of its own here; a damaged or missing source leaves the tab empty.
        if (!table.Query && !source.isEmpty() && QFileInfo(source).isFile())
            rows_.setRows(LeggiRighe(source, table.NomeTabella, kRigheDati));
    });
    text6_->setPlainText(table.MyQuery);
    text6_->setVisible(!table.MyQuery.isEmpty());
}

void MainWindow::reloadCatalogue() {
    try {
        tables_.load(ctx_.app.state.myStruct.ID);
    } catch (const std::exception& e) {
        ctx_.ui.message(core::describe(e), core::Icon::Critical, QStringLiteral("Errore"));
        return;
    }
    fields_.clear();
    if (tables_.rowCount() > 0)
        setCurrentTableRow(0);
    pickTable();
}

void MainWindow::onTablesRowChanged() {
    const int row = currentTableRow();
    if (row < 0 || row >= tables_.rowCount())
        return;
    lblStatus_->setText(
        QStringLiteral("Tabelle Record: (%1\\%2)").arg(row + 1).arg(tables_.total()));
    pickTimer_->start();
}

void MainWindow::onFieldsRowChanged() {
    const QModelIndex i = grid2_->currentIndex();
    if (!i.isValid() || i.row() >= fields_.rowCount())
        return;
    lblStatus2_->setText(
        QStringLiteral("Campi  Record: (%1\\%2)").arg(i.row() + 1).arg(fields_.rowCount()));
}

void MainWindow::onTabChanged(int index) {
    if (index == 1 && keepFirstTab) {
        SSTab1_->setToolTip(QStringLiteral("Query NON visualizzata per default "));
        SSTab1_->setCurrentIndex(previousTab_);
        return;
    }
    previousTab_ = index;
}

void MainWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        showSteps();
        // The keyboard starts on the table list, at its current row.
        grid1_->setFocus(Qt::OtherFocusReason);
        QTimer::singleShot(0, this, [this] {
            raise();
            activateWindow();
        });
    }
    centreOnScreen(this);
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    paintBackground(this, background_);
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    QDialog::mouseDoubleClickEvent(event);
    commands_->pictureDoubleClicked();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            const int row = currentTableRow();
            if (row >= 0 && row < tables_.rowCount()) {
                const QModelIndex stampa = tables_.index(row, TabelleModel::Stampa);
                const bool ticked = stampa.data(Qt::CheckStateRole).toInt() == Qt::Checked;
                tables_.setData(stampa, static_cast<int>(ticked ? Qt::Unchecked : Qt::Checked),
                                Qt::CheckStateRole);
            }
            return true;
        }
    }
    // The background of the first tab is the second picture: a double click there counts too.
    if (event->type() == QEvent::MouseButtonDblClick &&
        watched->objectName() == QStringLiteral("Tab0")) {
        commands_->pictureDoubleClicked();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zolvent::app
