// The four text tables as shipped: the same keys in every language, every key a screen reads, values in the
// forms the dialogue screen walks, clean UTF-8, a cast picture for every character on stage, and texts that
// fit the boxes they are drawn in.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/regole.h"
#include "engine/display.h"
#include "engine/runtime.h"
#include "toolkit/base/testi.h"
#include "toolkit/testo.h"

namespace {

using nlohmann::json;

const std::array<std::string, 4> lingue = {"it", "en", "ru", "tr"};

// Binary mode keeps the bytes as they are on disk, which the UTF-8 checks need. A file that cannot
// be opened gives an empty string, so it shows up later as a table that does not parse.
std::string leggiFile(const std::string& percorso) {
    std::ifstream in(percorso, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string fileTabella(const std::string& lingua) {
    return std::string(VELMI_SOURCE_DIR) + "/toolkit/base/testi_velmi_" + lingua + ".json";
}

// Each table parsed once; a table that does not parse reads as null and fails the first test.
const json& tabella(const std::string& lingua) {
    // The map outlives the call and its nodes do not move, so a reference handed out earlier stays
    // good when another language is added. Parsing has exceptions turned off: a broken table
    // becomes a discarded value, for which is_object is false.
    static std::map<std::string, json> tabelle;
    auto it = tabelle.find(lingua);
    if (it == tabelle.end())
        it = tabelle.emplace(lingua, json::parse(leggiFile(fileTabella(lingua)), nullptr, false)).first;
    return it->second;
}

std::string quattroCifre(int n) {
    // Eight bytes hold seven characters and the terminator, more than the keys need: 7 becomes
    // "0007".
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", n);
    return buf;
}

// The numbers of dialogue keys are not padded: 1, 1, 1 gives testo_dialogo_1_1_1, whereas the
// plain texts use testo0001.
std::string chiaveRiga(int w, int n, int k) {
    return "testo_dialogo_" + std::to_string(w) + "_" + std::to_string(n) + "_" + std::to_string(k);
}

std::string chiaveDialogo(int w, int n) {
    return "dialogo_" + std::to_string(w) + "_" + std::to_string(n);
}

// Every key the screens read, apart from the dialogue lines (those are whatever the scripts name).
std::vector<std::string> chiaviRichieste() {
    struct Famiglia {
        const char* prefisso;
        int da, a;
    };
    const Famiglia famiglie[] = {
        {"testo", 1, 58},
        {"testo_help_", 1, 16},
        {"testo_help_testo_", 1, 16},
        {"testo_badge_titolo_", 1, 30},
        {"testo_badge_testo_", 1, 30},
        {"testo_shop_", 1, 16},
        {"testo_shop_testo_", 1, 16},
        {"testo_shop_", 18, 18}, // the not-yet-on-sale pop-up is 0018, not 0017
        {"testo_shop_testo_", 18, 18},
        {"testo_finale_", 1, 3},
        {"testo_pacchetto_", 1, 1}, // the cancel button of a pack download
        {"testo_festa_", 1, 8}, // praise, the 1000-point banner, the armed object's hint, the results' lines
        {"testo_vetrina_", 1, 1},     // the laboratory's word on a grey OK
        {"testo_salvataggio_", 1, 6}, // the save notices, the neutral name, a profile that cannot be saved,
                                      // the browser's storage
    };
    std::vector<std::string> chiavi;
    for (const auto& f : famiglie)
        for (int n = f.da; n <= f.a; ++n)
            chiavi.push_back(f.prefisso + quattroCifre(n));
    for (int w = 1; w <= 7; ++w)
        for (int n = 1; n <= 3; ++n)
            chiavi.push_back(chiaveDialogo(w, n));
    return chiavi;
}

// Searching backwards from position 0 can match just the start of the key. That keeps
// testo_dialogo_1_1_1 out, although it contains "dialogo_" further on.
bool eDialogo(const std::string& chiave) {
    return chiave.rfind("dialogo_", 0) == 0;
}
bool eRigaDialogo(const std::string& chiave) {
    return chiave.rfind("testo_dialogo_", 0) == 0;
}

// Well-formed UTF-8 without overlong forms or surrogates.
bool utf8Valido(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte tell how many continuation bytes follow: 0xC3 has the
        // form 110 and wants one, 0xE2 has 1110 and wants two. A continuation byte in first place,
        // or 0xF8 and above, gives -1.
        int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // The sign is tested first, because a negative n added to the unsigned index would wrap
        // around. The second half catches a character cut off by the end of the text: 0xC3 as the
        // last byte has i + 1 equal to the size.
        if (n < 0 || i + n >= s.size()) return false;
        unsigned cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) return false;
            // Each continuation byte adds six bits: C3 A8 starts as 3, and 3 * 64 + 0x28 gives
            // 0xE8.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The smallest code that needs each length, indexed by n. C0 80 decodes to 0, below 0x80,
        // and is refused as overlong; ED A0 80 gives the surrogate 0xD800, and F4 90 80 80 gives
        // 0x110000, one past the last code point.
        const unsigned minimo[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimo[n] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += n + 1;
    }
    return true;
}

// Decodes UTF-8 into code points (the text is known to be valid).
std::vector<unsigned> codici(const std::string& s) {
    // Nothing is checked here: a first byte that is not of one, two or three bytes is taken as one
    // of four, and a character cut short would be read past the end. The texts passed in come out
    // of the JSON parser, which rejects ill-formed UTF-8.
    std::vector<unsigned> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : 3;
        unsigned cp = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k <= n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n + 1;
    }
    return out;
}

// Every text of a table with its key: the plain texts and the text of each dialogue line.
std::vector<std::pair<std::string, std::string>> testiDi(const json& t) {
    std::vector<std::pair<std::string, std::string>> out;
    // Scripts hold no words and are passed over. So is a line of the wrong shape, which the test
    // of the dialogue scripts reports.
    for (const auto& [chiave, valore] : t.items()) {
        if (valore.is_string())
            out.emplace_back(chiave, valore.get<std::string>());
        else if (eRigaDialogo(chiave) && valore.is_array() && valore.size() == 3 && valore[2].is_string())
            out.emplace_back(chiave, valore[2].get<std::string>());
    }
    return out;
}

TEST(TextTables, AllFourParseAndHaveTheSameKeys) {
    std::set<std::string> inglesi;
    for (const auto& [chiave, valore] : tabella("en").items())
        inglesi.insert(chiave);
    for (const auto& lingua : lingue) {
        const json& t = tabella(lingua);
        // ASSERT ends the test here, since comparing the keys of something that is not an object
        // would only bury the real cause.
        ASSERT_TRUE(t.is_object()) << fileTabella(lingua) << " is not a JSON object";
        std::set<std::string> chiavi;
        for (const auto& [chiave, valore] : t.items())
            chiavi.insert(chiave);
        // The sets are sorted, as set_difference requires. It runs in both directions because one
        // direction finds the extra keys and the other the missing ones.
        std::vector<std::string> soloQui, mancanti;
        std::set_difference(chiavi.begin(), chiavi.end(), inglesi.begin(), inglesi.end(),
                            std::back_inserter(soloQui));
        std::set_difference(inglesi.begin(), inglesi.end(), chiavi.begin(), chiavi.end(),
                            std::back_inserter(mancanti));
        // The message is built only when the check fails, that is, when the list has a first
        // element; on an empty list front() would be undefined.
        EXPECT_TRUE(soloQui.empty()) << lingua << " has keys English lacks, first: " << soloQui.front();
        EXPECT_TRUE(mancanti.empty()) << lingua << " lacks keys English has, first: " << mancanti.front();
    }
}

TEST(TextTables, EveryKeyTheScreensReadIsThereAndNothingElse) {
    const auto richieste = chiaviRichieste();
    const std::set<std::string> note(richieste.begin(), richieste.end());
    // The lines are not in the list of required keys, so their form is checked instead: the last
    // number has no leading zero, and testo_dialogo_1_1_01 would be stray. Whether a script names
    // the line is checked in the test of the dialogue scripts.
    const std::regex riga(R"(testo_dialogo_[1-7]_[1-3]_[1-9][0-9]*)");
    for (const auto& lingua : lingue) {
        const json& t = tabella(lingua);
        for (const auto& chiave : richieste)
            EXPECT_TRUE(t.contains(chiave)) << lingua << " lacks " << chiave;
        // A misspelt key is a text no screen will ever find.
        for (const auto& [chiave, valore] : t.items())
            EXPECT_TRUE(note.count(chiave) || std::regex_match(chiave, riga))
                << lingua << ": stray key " << chiave;
    }
}

TEST(TextTables, TextsAreTextsAndOnlyTheTwoSpareOnesAreEmpty) {
    const std::set<std::string> vuoti = {"testo0057", "testo0058"};
    for (const auto& lingua : lingue)
        for (const auto& [chiave, valore] : tabella(lingua).items()) {
            // Scripts and lines are arrays and have a test of their own.
            if (eDialogo(chiave) || eRigaDialogo(chiave)) continue;
            ASSERT_TRUE(valore.is_string()) << lingua << " " << chiave;
            const auto testo = valore.get<std::string>();
            // One comparison covers both directions: a spare text that gets words fails, and so
            // does any other text that is left empty.
            EXPECT_EQ(testo.empty(), vuoti.count(chiave) == 1) << lingua << " " << chiave;
            // The wrapped-text routine splits at every single space: a doubled or stray one makes an empty
            // word.
            EXPECT_EQ(testo.find("  "), std::string::npos) << lingua << " " << chiave;
            // An empty string has no first or last character to look at.
            if (!testo.empty()) {
                EXPECT_NE(testo.front(), ' ') << lingua << " " << chiave;
                EXPECT_NE(testo.back(), ' ') << lingua << " " << chiave;
            }
        }
}

TEST(TextTables, DialogueScriptsAndLinesAreWellFormed) {
    for (const auto& lingua : lingue) {
        const json& t = tabella(lingua);
        // Collected anew for each language while its scripts are walked, then compared with the
        // lines the table holds.
        std::set<std::string> righeUsate;
        for (int w = 1; w <= 7; ++w)
            for (int n = 1; n <= 3; ++n) {
                const std::string chiave = chiaveDialogo(w, n);
                SCOPED_TRACE(lingua + " " + chiave);
                // A missing key yields a null value, which fails the next check with the script
                // named in the trace instead of throwing. The reference keeps the returned
                // temporary alive for the rest of the loop body.
                const json& script = t.value(chiave, json());
                ASSERT_TRUE(script.is_array() && !script.empty());
                for (const auto& passo : script) {
                    // The shape is asserted before the values are taken out, since get would throw
                    // on a wrong type and hide which step was at fault.
                    ASSERT_TRUE(passo.is_array() && passo.size() == 2 && passo[0].is_string() &&
                                passo[1].is_number_integer())
                        << passo.dump();
                    const auto tipo = passo[0].get<std::string>();
                    const int numero = passo[1].get<int>();
                    // The number of such a step picks one of the two transformations and names no
                    // line, so the checks on lines are skipped.
                    if (tipo == "trans") {
                        EXPECT_TRUE(numero == 1 || numero == 2) << passo.dump();
                        continue;
                    }
                    ASSERT_EQ(tipo, "testo") << passo.dump();
                    const std::string chiaveR = chiaveRiga(w, n, numero);
                    // A line counts as used once a step names it, and several steps may name the
                    // same one.
                    righeUsate.insert(chiaveR);
                    const json& riga = t.value(chiaveR, json());
                    ASSERT_TRUE(riga.is_array() && riga.size() == 3)
                        << chiaveR << " is missing or not a triple";
                    // The order matters: the size of the inner pair is known before its two
                    // elements are read.
                    ASSERT_TRUE(riga[0].is_number_integer() && riga[1].is_array() && riga[1].size() == 2 &&
                                riga[1][0].is_number_integer() && riga[1][1].is_number_integer() &&
                                riga[2].is_string())
                        << chiaveR << ": " << riga.dump();
                    // The layout is the speaker, then the left and right characters, then the
                    // words: [2, [1, 2], text] has 2 speaking from the right.
                    const int parla = riga[0], sinistra = riga[1][0], destra = riga[1][1];
                    for (int c : {parla, sinistra, destra})
                        EXPECT_TRUE(c >= 0 && c <= 16) << chiaveR << ": character " << c;
                    // The speaker stands on stage, so the screen knows which side to darken.
                    EXPECT_NE(parla, 0) << chiaveR;
                    EXPECT_TRUE(parla == sinistra || parla == destra) << chiaveR << ": " << riga.dump();
                    EXPECT_FALSE(riga[2].get<std::string>().empty()) << chiaveR;
                }
                // A transformation thus has a spoken line somewhere before it and another after
                // it.
                EXPECT_EQ(script.front()[0], "testo");
                EXPECT_NE(script.back()[0], "trans");
            }
        // A line no script names is a line nobody will read.
        for (const auto& [chiave, valore] : t.items())
            if (eRigaDialogo(chiave)) {
                EXPECT_TRUE(righeUsate.count(chiave)) << lingua << ": unused " << chiave;
            }
    }
}

TEST(TextTables, TheStoryIsStagedTheSameInEveryLanguage) {
    // Portraits and name tags are shared by all languages: only the words may differ.
    const json& en = tabella("en");
    for (const auto& lingua : lingue)
        for (const auto& [chiave, valore] : en.items()) {
            // A key the other language lacks reads as null. For a script that fails the
            // comparison; for a line it is passed over, as the test of the keys already reports
            // it.
            const json& altro = tabella(lingua).value(chiave, json());
            if (eDialogo(chiave)) {
                EXPECT_EQ(altro, valore) << lingua << " " << chiave;
            }
            // The third element holds the words and is the one part allowed to differ, so lines
            // are compared piece by piece while scripts are compared whole.
            if (eRigaDialogo(chiave) && altro.is_array() && altro.size() == 3) {
                EXPECT_EQ(altro[0], valore[0]) << lingua << " " << chiave;
                EXPECT_EQ(altro[1], valore[1]) << lingua << " " << chiave;
            }
        }
}

TEST(TextTables, EnglishTextsQuotedByTheScreensAreExact) {
    const std::pair<const char*, const char*> casi[] = {
        {"testo0001", "What is your Velmi Nickname?"},
        {"testo0002", "New"},
        {"testo0003", "Music:"},
        {"testo0004", "Effects:"},
        {"testo0005", "Do you want to delete your profile?"},
        {"testo0006", "If you delete it you will lose it for good."},
        {"testo0008", "Do you want to sell this object?"},
        {"testo0010", "Magic Laboratory"},
        {"testo0012", "Extra slot"},
        {"testo0013", "Buy an extra slot for your magical objects."},
        {"testo0036", "Do you want to leave?"},
        {"testo0037", "Do you want to start again?"},
        {"testo0043", "Level"},
        {"testo0044", "Come on \u2013 you can do it. We still need your help!"},
        {"testo0045", "Are you sure you want to leave the World of Velmi?"},
        {"testo0047", "To unlock this world you need to collect:"},
        {"testo0048", "To get stars you need to keep playing the worlds you have already unlocked."},
        {"testo0049", "To unlock this world you need to first help the Velmi girls transform into Tidora."},
        {"testo_shop_testo_0018", "Continue with the story to unlock it."},
    };
    const json& en = tabella("en");
    // A missing key reads as an empty string, which equals none of the quoted texts, so it fails
    // with its key in the message. A change to one of these texts in the table must be made in
    // this list as well.
    for (const auto& [chiave, atteso] : casi)
        EXPECT_EQ(en.value(chiave, std::string()), atteso) << chiave;
}

// A badge's description asks for what its threshold wants: the count in figures, a pair in words. Badges
// that nothing in the game earns tell so instead.
TEST(TextTables, EachBadgeDescriptionAsksForItsThreshold) {
    const std::map<std::string, std::string> due = {
        {"it", "due"}, {"en", "two"}, {"ru", "два"}, {"tr", "iki"}};
    const std::set<int> maiGuadagnati = {5, 9, 10, 15};
    for (const auto& l : lingue)
        for (int b = 1; b <= 30; ++b) {
            const int soglia = velmi::sogliaBadge(b);
            if (soglia == 1 || maiGuadagnati.count(b)) continue;
            const std::string testo = tabella(l).value("testo_badge_testo_" + quattroCifre(b), "");
            const std::string voluto = soglia == 2 ? due.at(l) : std::to_string(soglia);
            // A word of its own: no letter (of any script) or figure right before or after it.
            auto lettera = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };
            bool trovato = false;
            for (auto at = testo.find(voluto); at != std::string::npos && !trovato;
                 at = testo.find(voluto, at + 1)) {
                const std::size_t dopo = at + voluto.size();
                trovato = (at == 0 || !lettera(static_cast<unsigned char>(testo[at - 1]))) &&
                          (dopo == testo.size() || !lettera(static_cast<unsigned char>(testo[dopo])));
            }
            EXPECT_TRUE(trovato) << l << ": badge " << b << " wants " << soglia << ", its text reads \""
                                 << testo << "\"";
        }
}

// The line of a failed level, told how many points it still needed, reads well from 1 to the whole 1000 of a
// level that scored nothing: it names 1000 only where the count does.
TEST(TextTables, TheFailedLevelsLineReadsWellAtNoPoints) {
    for (const auto& l : lingue) {
        std::string riga = tabella(l).value("testo_festa_0007", "");
        const auto segno = riga.find("{mancano}");
        ASSERT_NE(segno, std::string::npos) << l;
        riga.replace(segno, 9, "1000");
        EXPECT_EQ(riga.find("1000"), riga.rfind("1000")) << l << ": " << riga;
    }
}

TEST(TextTables, TextsAreCleanUtf8InTheirOwnScript) {
    // The bytes that the text routines would take for Latin-1 accented vowels and rewrite.
    const std::set<unsigned char> latin1 = {224, 232, 233, 236, 242, 249, 192, 193,
                                            200, 201, 204, 205, 210, 211, 217, 218};
    for (const auto& lingua : lingue) {
        // The whole file is checked as raw bytes first, so that a bad byte is reported even when
        // the parser has refused the table.
        const std::string grezzo = leggiFile(fileTabella(lingua));
        EXPECT_TRUE(utf8Valido(grezzo)) << lingua << " is not valid UTF-8";
        for (const auto& [chiave, testo] : testiDi(tabella(lingua))) {
            // This is stricter than the conversion, which leaves whole characters alone: a letter
            // is refused if any byte of its encoding is in the list. Ș, encoded C8 98, would fail
            // because of 200, while è passes as C3 A8.
            for (unsigned char b : testo)
                EXPECT_EQ(latin1.count(b), 0u) << lingua << " " << chiave << " holds byte " << int(b);
            const auto cp = codici(testo);
            // Composed letters only: a combining accent would be drawn apart from its letter.
            EXPECT_TRUE(
                std::none_of(cp.begin(), cp.end(), [](unsigned c) { return c >= 0x300 && c <= 0x36F; }))
                << lingua << " " << chiave;
            // One letter from А to я, or ё, is enough, so a Russian text may contain Latin names
            // and digits, but one left wholly in Latin letters fails.
            if (lingua == "ru" && !testo.empty()) {
                EXPECT_TRUE(
                    std::any_of(cp.begin(), cp.end(), [](unsigned c) { return c >= 0x410 && c <= 0x451; }))
                    << "ru " << chiave << " has no Cyrillic letter: " << testo;
            }
        }
    }
    // Each language uses its own letters somewhere (a table typed without them would be a flat copy).
    const std::pair<const char*, std::vector<unsigned>> lettere[] = {
        {"tr", {0x11F, 0x131, 0x15F, 0x130, 0xE7, 0xF6, 0xFC}}, // ğ ı ş İ ç ö ü
        {"it", {0xE0, 0xE8, 0xE9, 0xEC, 0xF2, 0xF9}},           // à è é ì ò ù
        {"ru", {0x451}},                                        // ё
    };
    for (const auto& [lingua, attese] : lettere) {
        // The letters are gathered over the whole table, since a single text need not contain them
        // all.
        std::set<unsigned> viste;
        for (const auto& [chiave, testo] : testiDi(tabella(lingua)))
            for (unsigned c : codici(testo))
                viste.insert(c);
        for (unsigned c : attese)
            EXPECT_TRUE(viste.count(c)) << lingua << " never uses U+" << std::hex << c;
    }
}

TEST(TextTables, EveryCharacterOnStageIsInTheCast) {
    // The numbered rows of the "Characters" table of the cast notes.
    std::string cast = leggiFile(std::string(VELMI_SOURCE_DIR) + "/docs/cast.md");
    const auto inizio = cast.find("## Characters");
    ASSERT_NE(inizio, std::string::npos) << "docs/cast.md has no Characters section";
    // The section ends at the next second-level heading; a deeper one, with three signs, does not
    // match. If there is no next heading, the count is far larger than what is left and substr
    // stops at the end of the file.
    cast = cast.substr(inizio, cast.find("\n## ", inizio + 1) - inizio);
    std::set<int> nelCast;
    // With multiline, ^ matches at the start of each row and not just at the start of the text. A
    // row counts when its first cell is a bare number, which leaves out the header and the ruler
    // under it.
    const std::regex rigaCast(R"(^\| (\d+) \|)", std::regex::multiline);
    // The iterator points into both the text and the expression, so neither may change or go away
    // during the loop.
    for (auto it = std::sregex_iterator(cast.begin(), cast.end(), rigaCast); it != std::sregex_iterator();
         ++it)
        nelCast.insert(std::stoi((*it)[1]));
    ASSERT_FALSE(nelCast.empty()) << "docs/cast.md lists no characters";
    // Transformations 1 and 2 turn the left portrait into 16 and 9.
    for (int c : {16, 9})
        EXPECT_TRUE(nelCast.count(c)) << "transformation target " << c << " is not in the cast";
    // English alone is enough here, because another test holds the characters of the other
    // languages equal to the English ones.
    for (const auto& [chiave, valore] : tabella("en").items()) {
        if (!eRigaDialogo(chiave) || !valore.is_array() || valore.size() != 3) continue;
        for (int c : {valore[0].get<int>(), valore[1][0].get<int>(), valore[1][1].get<int>()})
            if (c != 0) {
                // Zero is skipped before this point: it is allowed on a side of the stage and has
                // no row in the cast.
                EXPECT_TRUE(nelCast.count(c)) << chiave << ": character " << c << " is not in the cast";
            }
    }
}

TEST(TextTables, TheGameLoaderReadsEveryScriptAndLine) {
    for (const auto& lingua : lingue) {
        velmi::TabellaTesti t;
        ASSERT_TRUE(t.caricaDaJson(leggiFile(fileTabella(lingua)))) << lingua;
        // The loader leaves out entries it cannot read and still succeeds, so its result alone
        // proves little. Equal sizes show that nothing was dropped.
        EXPECT_EQ(t.size(), tabella(lingua).size()) << lingua;
        for (int w = 1; w <= 7; ++w)
            for (int n = 1; n <= 3; ++n) {
                const auto script = t.dialogo(w, n);
                ASSERT_FALSE(script.empty()) << lingua << " " << w << "/" << n;
                for (const auto& passo : script) {
                    // The other kind of step names no line, so there is nothing to look up for it.
                    if (passo.tipo == "testo") {
                        EXPECT_TRUE(t.rigaDialogo(w, n, passo.numero))
                            << lingua << " " << w << "/" << n << "/" << passo.numero;
                    }
                }
            }
    }
}

// ---- Fit: measured with the game font through the game's own text routines ----

struct Posto {
    std::regex chiavi;    // which keys are drawn here
    double size;          // font size
    double larghezza;     // wrap width, or the room of a single line
    int righeMassime;     // 1 = a single line
    const char* dove;     // for the failure message
    const char* suffisso; // appended before measuring ("Level" is followed by the level number)
};

// A pattern must match the whole key: testo_shop_00(0[1-9]|1[0-68]) takes 0001 to 0016 and 0018,
// and passes over 0017. A key that no row matches is not measured, as with the testo_festa_ texts,
// so a new text needs a row here to be checked.
std::vector<Posto> posti() {
    // Widths are those the screens wrap at; the line limits are what their boxes hold.
    return {
        {std::regex("testo0001"), 36, 520, 1, "name entry question", ""},
        {std::regex("testo0002"), 40, 260, 1, "empty profile slot", ""},
        {std::regex("testo000[34]"), 40, 220, 1, "switch labels", ""},
        {std::regex("testo0005"), 34, 600, 1, "delete question", ""},
        {std::regex("testo0006"), 34, 480, 2, "delete warning", ""},
        {std::regex("testo0010"), 40, 480, 1, "shop title", ""},
        {std::regex("testo0011"), 35, 500, 5, "shop welcome", ""},
        {std::regex("testo0012|testo_shop_00(0[1-9]|1[0-68])"), 40, 460, 1, "shop pop-up titles", ""},
        {std::regex("testo00(08|13)|testo_shop_testo_00(0[1-9]|1[0-68])"), 35, 480, 4, "shop pop-up texts",
         ""},
        {std::regex("testo003[67]"), 40, 440, 1, "pause confirmations", ""},
        {std::regex("testo0043"), 35, 220, 1, "results level box", " 20"},
        {std::regex("testo0044"), 40, 430, 4, "results speech bubble", ""},
        {std::regex("testo0045"), 40, 400, 4, "exit pop-up", ""},
        {std::regex("testo0047"), 35, 600, 2, "locked world pop-up", ""},
        {std::regex("testo004[89]"), 35, 600, 3, "locked world pop-up", ""},
        {std::regex("testo_help_00(0[1-9]|1[0-3])"), 35, 480, 2, "help titles", ""},
        {std::regex("testo_help_testo_00(0[1-9]|1[0-3])"), 32, 480, 8, "help pages", ""},
        {std::regex("testo_help_001[4-6]"), 50, 480, 1, "bonus help titles", ""},
        {std::regex("testo_help_testo_001[4-6]"), 32, 480, 6, "bonus help pages", ""},
        {std::regex("testo_badge_titolo_.*"), 46, 560, 1, "badge names", ""},
        {std::regex("testo_badge_testo_.*"), 38, 600, 3, "badge descriptions", ""},
        {std::regex("testo_finale_.*"), 40, 500, 4, "ending texts", ""},
        {std::regex("testo_dialogo_.*"), 35, 500, 3, "dialogue box", ""},
    };
}

class TextTablesFit : public ::testing::Test {
  protected:
    // Text can be measured only with a runtime in place, so it is built before the test body makes
    // its first text.
    void SetUp() override {
        engine::Options o;
        o.headless = true;
        o.assets = VELMI_TEST_ASSETS_DIR;
        o.platform = "Android"; // text placed as given; only sizes matter here
        rt = std::make_unique<engine::Runtime>(o);
    }
    std::unique_ptr<engine::Runtime> rt;
};

TEST_F(TextTablesFit, EveryTextFitsWhereItIsDrawn) {
    auto prova = engine::newText(nullptr, "Velmi", 40);
    // A width of zero would satisfy all the limits below, and the test would pass without having
    // measured anything.
    ASSERT_GT(prova->width(), 0) << "the game font did not load, nothing can be measured";
    prova->removeSelf();
    const auto elenco = posti();
    for (const auto& lingua : lingue) {
        // Counted afresh for each language, so a place left without texts in one table is not
        // hidden by the texts of another.
        std::vector<int> usati(elenco.size(), 0);
        for (const auto& [chiave, testo] : testiDi(tabella(lingua))) {
            if (testo.empty()) continue;
            // The search goes on after a match, so a text drawn in two places is measured against
            // both.
            for (std::size_t i = 0; i < elenco.size(); ++i) {
                const Posto& p = elenco[i];
                if (!std::regex_match(chiave, p.chiavi)) continue;
                ++usati[i];
                // What is measured is what the player sees: the level label is tried with a
                // two-digit number after it.
                const std::string misurato = testo + p.suffisso;
                // A single line is not wrapped, so its width is the whole question. Text to be
                // wrapped is judged first by the number of lines it takes.
                if (p.righeMassime == 1) {
                    auto riga =
                        velmi::testoSingolaRiga(misurato, "EB Garamond", 0, 0, {0, 0, 0}, "center", p.size);
                    EXPECT_LE(riga->width(), p.larghezza)
                        << lingua << " " << chiave << " overflows the " << p.dove << ": " << misurato;
                    riga->removeSelf();
                } else {
                    // The wrap width is that of the place, and the line step equals the font size.
                    // The step does not affect the count, which depends on the words, the size and
                    // the width.
                    auto blocco = velmi::testoMultiriga(misurato, "EB Garamond", 0, 0, p.larghezza, {0, 0, 0},
                                                        "center", "top", p.size, p.size);
                    EXPECT_LE(static_cast<int>(blocco->numChildren()), p.righeMassime)
                        << lingua << " " << chiave << " takes too many lines in the " << p.dove << ": "
                        << misurato;
                    // The count alone would miss a long word: it gets a line to itself and sticks
                    // out of the box without adding to the number of lines allowed.
                    for (const auto& riga : blocco->children())
                        EXPECT_LE(riga->width(), p.larghezza)
                            << lingua << " " << chiave << " has a word wider than the " << p.dove;
                    // Removed as soon as it is measured, so that blocks do not pile up over four
                    // tables.
                    blocco->removeSelf();
                }
            }
        }
        // A place whose pattern matches nothing would check nothing.
        for (std::size_t i = 0; i < elenco.size(); ++i)
            EXPECT_GT(usati[i], 0) << lingua << ": no text is measured for the " << elenco[i].dove;
    }
}

} // namespace
