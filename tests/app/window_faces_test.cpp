// What the clerk sees of the windows on the demo folder as the mouse moves through them: a control hidden for the
// record shown takes its caption along, so no caption stands beside an empty place; a card beside its list shows
// its fields whole where the screen has room for them.
#include "contracts/twnd_dgv.h"
#include "demo_session.h"
#include "support/case_name.h"
#include "ui/data_source.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>

// Named, so that its helpers do not meet those of the other tests built in one unit with it.
namespace windowfaces {

using namespace demosession;

// The captions of the window's fields that stand shown while their field is hidden.
QStringList orphanCaptions(ui::Window& w)
{
    QStringList orphans;
    for (QLabel* label : w.findChildren<QLabel*>())
        if (label->buddy() && label->isVisible() && !label->buddy()->isVisible())
            orphans << label->text();
    return orphans;
}

// A contract clicked in its register, and whether its currency is not the rouble.
struct ShownContract {
    const char* what;
    int reg;    // position in the register list
    int before; // the contract clicked first (0: none)
    int code;   // the contract clicked
    bool currency;
};

const ShownContract kShownContracts[] = {
    {"a rouble contract with stages", 0, 0, 1, false},
    {"a currency contract with a rouble ceiling", 1, 0, 3, true},
    {"a rouble contract after a currency one", 1, 3, 2, false},
};

class ContractCard : public ::testing::TestWithParam<std::size_t> {};

TEST_P(ContractCard, RoubleCeilingShownWithItsCaptionForCurrencyContractsOnly)
{
    const ShownContract& c = kShownContracts[GetParam()];
    Session s(QStringLiteral("DEMO"));
    s.press(QStringLiteral("Button26"));
    auto& w = static_cast<Twnd_dgv&>(*s.ws().window(u"wnd_dgv"));
    if (c.reg != w.cr1->currentIndex())
        chooseItem(w, "cr1", c.reg);
    if (c.before)
        s.press(QStringLiteral("wnd_dgv.DBGrid1@COD=%1").arg(c.before));
    s.press(QStringLiteral("wnd_dgv.DBGrid1@COD=%1").arg(c.code));
    ASSERT_EQ(w.Tdg->value(QStringLiteral("COD")).toInt(), c.code);

    EXPECT_EQ(w.DBEdit17->isVisible(), c.currency);
    w.cardTabs->setCurrentWidget(w.stagePanel);
    settle();
    EXPECT_EQ(w.DBEdit29->isVisible(), c.currency);
    for (QWidget* page : {w.cardTabs->widget(0), w.stagePanel}) {
        w.cardTabs->setCurrentWidget(page);
        settle();
        EXPECT_EQ(orphanCaptions(w), QStringList()) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Contracts, ContractCard, ::testing::Range(std::size_t(0), std::size(kShownContracts)),
                         [](const auto& info) { return testsupport::caseName(kShownContracts[info.param].what); });

// A window whose card of the current record stands beside the list, as the clerk opens it.
struct CardWindow {
    const char* what;
    const char* user;
    std::vector<const char*> path; // opens the window and shows its card
    const char* window;
};

const CardWindow kCardWindows[] = {
    {"deposit deals", "DEMO", {"Button58"}, "w_f_d"},
    {"bills", "DEMO", {"Button64"}, "w_f_v"},
    {"deals with bills", "DEMO", {"Button65"}, "w_f_s"},
    {"paper register", "DEMO2", {"Button22", "wnd_vks.rg1/0"}, "wnd_vks"},
};

class CardBesideList : public ::testing::TestWithParam<std::size_t> {};

// On a screen of 1366 by 900 the list keeps room enough beside a card shown whole: no card scrolls sideways.
TEST_P(CardBesideList, CardShowsWholeOnAWideScreen)
{
    const CardWindow& c = kCardWindows[GetParam()];
    Session s(QString::fromLatin1(c.user));
    for (const char* step : c.path)
        s.press(QString::fromLatin1(step));
    ui::Window& w = *s.ws().window(QString::fromLatin1(c.window));
    ASSERT_TRUE(w.isVisible());
    w.setWindowState(Qt::WindowNoState);
    w.resize(1366, 900);
    settle();
    int cards = 0;
    for (QScrollArea* card : w.findChildren<QScrollArea*>()) {
        if (!card->isVisible())
            continue;
        ++cards;
        EXPECT_FALSE(card->horizontalScrollBar()->isVisible())
            << c.what << ": the card is " << card->width() << " wide, its fields need "
            << card->widget()->minimumSizeHint().width();
    }
    EXPECT_GT(cards, 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Windows, CardBesideList, ::testing::Range(std::size_t(0), std::size(kCardWindows)),
                         [](const auto& info) { return testsupport::caseName(kCardWindows[info.param].what); });

} // namespace windowfaces
