#include "core/app_state.h"
#include "core/procedure.h"
#include "core/recording_ui.h"

#include <gtest/gtest.h>

using namespace zolvent::core;

TEST(AppState, CartellaSitoIsTheLastElementOfTheDestination) {
    const struct {
        const char16_t* dest;
        const char16_t* folder;
    } cases[] = {
        {u"C:\\inetpub\\wwwroot\\Clienti", u"Clienti"},
        {u"Clienti", u"Clienti"},
        {u"C:\\inetpub\\wwwroot\\", u""},
        {u"/home/u/inetpub/wwwroot/Esempio", u"Esempio"},
        {u"", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CartellaSito(QString::fromUtf16(c.dest)), QString::fromUtf16(c.folder));
}

TEST(AppState, SettaAndNoSettaVariabili) {
    MyStruct s;
    SettaVariabili(s, 7, u"P"_qs, u"Esempio.mdb"_qs, u"/db/Esempio.mdb"_qs, u"C:\\www\\Esempio"_qs, u"C:\\db"_qs,
                   u"Mario"_qs, 50);
    EXPECT_EQ(s.ID, 7);
    EXPECT_EQ(s.CartellaSito, u"Esempio"_qs);
    EXPECT_EQ(s.GridLarg, 100);
    NoSettaVariabili(s);
    EXPECT_EQ(s.ID, 0);
    EXPECT_TRUE(s.Nomeprogetto.isEmpty() && s.Database.isEmpty() && s.DirDBLocale.isEmpty() &&
                s.DirDestinazioneAsp.isEmpty() && s.ServerMaphPath.isEmpty() && s.Autore.isEmpty());
    EXPECT_EQ(s.CartellaSito, u"Esempio"_qs);
    EXPECT_EQ(s.GridNRow, 50);
}

TEST(Procedure, ReportsEachFailingStepAndGoesOn) {
    RecordingUi ui;
    Procedure p(ui, QStringLiteral("Procedura MnuNuovoGenera - "));
    QString last = QStringLiteral("Picture/ok.png");
    p.setDetail([&] { return QStringLiteral("\r\nNomeFile = ") + last; });
    int ran = 0;
    EXPECT_FALSE(p.step([&] { ++ran; throw IoError(QStringLiteral("Accesso negato")); }));
    EXPECT_TRUE(p.step([&] { ++ran; }));
    EXPECT_FALSE(p.step([&] { ++ran; throw std::runtime_error("boom"); }));
    EXPECT_EQ(ran, 3);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, u"Procedura MnuNuovoGenera - Accesso negato\r\nNomeFile = Picture/ok.png"_qs);
    EXPECT_EQ(ui.messages[0].icon, Icon::Critical);
    EXPECT_EQ(ui.messages[0].title, u"Errore"_qs);
    EXPECT_EQ(p.failures(), 2);
}
