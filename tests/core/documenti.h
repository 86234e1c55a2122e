/*
 * Before each test the fixture makes a unique temporary directory, points the engine's documents
 * option at it and resets the global G; afterwards it deletes the directory. Tests lay down files
 * with scrivi, run core code, then look at the outcome through leggi and esiste, which take names
 * relative to that directory.
 */
#pragma once
// A fresh documents folder and fresh game state for tests that read and write the save files without booting
// the whole game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/globali.h"
#include "engine/options.h"

namespace velmi {

class DocumentiFreschi : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string modello = (std::filesystem::temp_directory_path() / "velmi-core-XXXXXX").string();
        // mkdtemp rewrites the X's in place, so modello holds the real path only after this call.
        ASSERT_NE(mkdtemp(modello.data()), nullptr);
        cartella_ = modello;
        engine::Options opzioni = engine::options();
        opzioni.documents = cartella_.string();
        engine::setOptions(opzioni);
        G = Globali{};
    }
    void TearDown() override {
        std::error_code e;
        std::filesystem::remove_all(cartella_, e);
    }

    // A file that cannot be opened reads as an empty string.
    std::string leggi(const std::string& nome) const {
        std::ifstream in(cartella_ / nome, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void scrivi(const std::string& nome, const std::string& contenuto) const {
        std::ofstream(cartella_ / nome, std::ios::binary) << contenuto;
    }
    bool esiste(const std::string& nome) const { return std::filesystem::exists(cartella_ / nome); }

    std::filesystem::path cartella_;
};

} // namespace velmi
