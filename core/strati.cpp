#include "core/strati.h"

namespace velmi {

namespace {

struct Strati {
    std::shared_ptr<engine::Group> popUp, sipario, bolle;
};
Strati strati;

} // namespace

void creaStratoPopUp() {
    strati.popUp = engine::newGroup();
}

void creaSiparioEBolle() {
    strati.sipario = engine::newGroup();
    // Three times the content area each way: it covers the window whatever shape the window takes.
    auto velo = engine::newRect(strati.sipario.get(), 595, 320, 3 * 1190, 3 * 640);
    velo->setFill({1, 1, 1});
    strati.sipario->alpha = 0;

    strati.bolle = engine::newGroup();
    auto bolla = engine::newImage(strati.bolle.get(), kImmagineBolla);
    bolla->x = -1000;
    bolla->y = -1000;
}

void azzeraStrati() {
    strati = {};
}

engine::Group& stratoPopUp() {
    return *strati.popUp;
}
engine::Group& sipario() {
    return *strati.sipario;
}
engine::Group& stratoBolle() {
    return *strati.bolle;
}

} // namespace velmi
