#pragma once
// The name-entry pop-up of the title and settings screens: a question, a native text field over a text box,
// a confirm and a close button. A nickname is at most ten bytes of whole UTF-8 characters and never holds
// "|", which ends a name in the profile list.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/display.h"
#include "engine/runtime.h"

namespace velmi {

inline constexpr std::size_t kByteNome = 10;

// The longest run of whole characters at the start of `testo` that fits in `byte` bytes.
std::string tagliaNome(std::string_view testo, std::size_t byte = kByteNome);

class PopUpNome {
  public:
    using Conferma = std::function<void(const std::string& nome)>;
    using Chiusura = std::function<void()>;

    // Places the pop-up, hidden, on top of `padre`; its pictures are made when it first opens.
    void crea(engine::Group& padre);
    // Decodes its pictures in the background, for a screen that will soon open it: the first opening then
    // finds them ready instead of decoding them on its frame.
    void preparaImmagini() const;
    // Shows it with an empty field that holds the keyboard focus. Confirm (its button or Enter) hands the
    // name over, close hands nothing; either way the pop-up hides first and the field goes.
    void apri(Conferma conferma, Chiusura chiusura);
    bool aperto() const { return aperto_; }
    // The field and the per-frame cut go; the objects go with the screen's group.
    void distruggi();

  private:
    void chiudi();
    void riempi();
    void collegaTasto(const std::shared_ptr<engine::Image>& tasto, bool conferma);

    std::shared_ptr<engine::Group> gruppo_;
    std::shared_ptr<engine::Image> boxTesto_;
    std::shared_ptr<engine::TextField> campo_;
    engine::ListenerId taglio_ = 0;
    bool aperto_ = false;
    bool tastiAttivi_ = false;
    Conferma conferma_;
    Chiusura chiusura_;
};

} // namespace velmi
