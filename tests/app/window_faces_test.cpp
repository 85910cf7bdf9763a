// What the clerk sees of the windows on the demo folder as the mouse moves through them: a control hidden for the
// record shown takes its caption along, so no caption stands beside an empty place.
#include "contracts/twnd_dgv.h"
#include "demo_session.h"
#include "support/case_name.h"
#include "ui/data_source.h"

#include <QLabel>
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

} // namespace windowfaces
