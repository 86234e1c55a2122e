#include "screens/home.h"

namespace velmi {

namespace {

class Home : public Schermata {
  public:
    void creaPage() override {}
    void destroyAll() override {}
};

} // namespace

std::unique_ptr<Schermata> creaHome() {
    return std::make_unique<Home>();
}

} // namespace velmi
