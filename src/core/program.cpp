#include "core/program.h"

#include "core/form1.h"
#include "ranking/rank_popup.h"

namespace core {

void startProgram(Pimlet& g) {
    installForm1(g);
    ranking::installRankPopup(g);
    g.ui.show("Form1");
}

} // namespace core
