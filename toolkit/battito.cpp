/*
 * Blinks a picture endlessly with pairs of tweens that move nothing and serve as delays; the
 * second of each pair starts the next.
 */
#include "toolkit/battito.h"

#include "toolkit/base/ctrans.h"

namespace velmi {

void battito(const std::shared_ptr<engine::Image>& ritratto, const std::string& gruppo, double ritardo) {
    std::weak_ptr<engine::Image> debole = ritratto;
    ctrans::to(ritratto, {}, {.delay = ritardo, .group = gruppo, .onComplete = [debole] {
                                  if (const auto o = debole.lock()) o->setFrame(2);
                              }});
    // With ritardo 1800 the eyes shut at about 1800 ms and open at 1950; the next blink comes 3400
    // later.
    ctrans::to(ritratto, {},
               {.delay = ritardo + kOcchiChiusi, .group = gruppo, .onComplete = [debole, gruppo] {
                    if (const auto o = debole.lock()) {
                        o->setFrame(1);
                        battito(o, gruppo, kTraIBattiti);
                    }
                }});
}

} // namespace velmi
