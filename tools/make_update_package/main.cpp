// make_update_package: writes the content updater's test packages into a folder.
//
//   make_update_package --out DIR --pass-phrase TEXT [--bench FILES MEGABYTES]
//
// Into DIR it writes update packages (zip archives holding "updatesystem.xml" and the files its
// entries name) for each location and mode, a "*" package, an enciphered package
// ("Musicenc.TWUP", with the given content pass phrase), a library download ("Library.TWDL",
// its user-information file naming "/files/pkg/Musicenc.TWUP" on the store), and the hostile
// set ("hostile-*.TWUP"). The payloads are made here: a WAV tone, its Ogg Vorbis form (with
// oggenc, when installed; "tone.ogg" is missing otherwise), a library database with a Misc date,
// a blocking file and an XML file with a NewVersion number. "Code.TWUP" installs program code
// (a binary into the application folder, a plug-in, a file found in the application folder),
// each with the size and SHA-256 digest its list gives. With --bench it writes only
// "bench.TWUP": FILES files of MEGABYTES in all, every other one stored and the rest deflated.
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cryptopp/sha.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files/SFileSpec.h"
#include "foundation/jobs/SCryptoBase.h"

namespace fs = std::filesystem;

namespace
{

struct Entry
{
    std::string name;
    std::string content;
    bool stored = false;
    bool symlink = false;
};

bool WriteZip(const fs::path& path, const std::vector<Entry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr)
        return false;
    bool ok = true;
    for (const Entry& entry : entries)
    {
        zip_fileinfo info{};
        if (entry.symlink)
            info.external_fa = 0120777ul << 16;
        else
            info.external_fa = 0100644ul << 16;
        ok = ok && zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           entry.stored ? 0 : Z_DEFLATED, entry.stored ? 0 : 6, 0, -MAX_WBITS,
                                           DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8, 0, 1) == ZIP_OK;
        if (ok && !entry.content.empty())
            ok = zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zip) == ZIP_OK;
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

/** The SHA-256 digest of a text in lower-case hexadecimal. */
std::string Sha256(const std::string& content)
{
    CryptoPP::SHA256 hash;
    hash.Update(reinterpret_cast<const CryptoPP::byte*>(content.data()), content.size());
    std::vector<CryptoPP::byte> digest(CryptoPP::SHA256::DIGESTSIZE);
    hash.Final(digest.data());
    std::string text;
    for (const CryptoPP::byte b : digest)
    {
        text += "0123456789abcdef"[b >> 4];
        text += "0123456789abcdef"[b & 0x0F];
    }
    return text;
}

/** The Source attributes that pin a file: its size and digest. */
std::string Pinned(const std::string& content)
{
    return " size=\"" + std::to_string(content.size()) + "\" sha256=\"" + Sha256(content) + "\"";
}

bool Write(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    return static_cast<bool>(out);
}

/** A 16-bit stereo WAV file of a tone: `seconds` at `rate` Hz. */
std::string Tone(double seconds, int rate)
{
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = frames * 4;
    std::string wav;
    auto put32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    auto put16 = [&wav](uint16_t v) {
        wav += static_cast<char>(v & 0xFF);
        wav += static_cast<char>(v >> 8);
    };
    wav += "RIFF";
    put32(36 + dataBytes);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(2);
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate) * 4);
    put16(4);
    put16(16);
    wav += "data";
    put32(dataBytes);
    for (uint32_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / rate;
        const auto left = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * t));
        const auto right = static_cast<int16_t>(6000.0 * std::sin(2.0 * M_PI * 660.0 * t));
        put16(static_cast<uint16_t>(left));
        put16(static_cast<uint16_t>(right));
    }
    return wav;
}

bool Run(const std::vector<std::string>& arguments)
{
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/** A library database holding only its Misc table: the signature and its date. */
bool MakeDatabase(const fs::path& path, const std::string& date)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
        return false;
    const std::string sql = "CREATE TABLE Misc(Code TEXT,Data TEXT);"
                            "INSERT INTO Misc VALUES('Signature','TESTLIB');"
                            "INSERT INTO Misc VALUES('TESTLIB-Date','" + date + "');";
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

std::string List(const std::string& updates)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Updates>\n" + updates + "</Updates>\n";
}

/** One Update element: attributes of Update, of File and of Source, the file name and message title. */
std::string Update(const std::string& title, const std::string& file, const std::string& fileAttributes,
                   const std::string& source, const std::string& sourceAttributes = "", const std::string& updateAttributes = "",
                   const std::string& extra = "")
{
    return "  <Update" + updateAttributes + ">\n    <Message lang=\"en\" title=\"" + title + "\">" + title +
           "</Message>\n    <File" + fileAttributes + ">" + file + "</File>\n    <Source local=\"True\"" + sourceAttributes + ">" +
           source + "</Source>\n" + extra + "  </Update>\n";
}

/** Deterministic bytes: text-like for half the files (they deflate), noise for the others. */
std::string Bytes(size_t size, uint32_t seed, bool compressible)
{
    std::string data(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        x = x * 1664525u + 1013904223u;
        data[i] = compressible ? static_cast<char>('a' + (x >> 28)) : static_cast<char>(x >> 24);
    }
    return data;
}

int Bench(const fs::path& out, long files, long megabytes)
{
    std::vector<Entry> entries;
    std::string updates;
    const size_t each = static_cast<size_t>(megabytes) * 1048576u / static_cast<size_t>(files);
    for (long i = 0; i < files; ++i)
    {
        const std::string name = "bench" + std::to_string(i) + ".dat";
        entries.push_back({name, Bytes(each, static_cast<uint32_t>(i), i % 2 == 1), i % 2 == 0});
        updates += Update(name, name, " location=\"Previews\" mode=\"Add\" SubFolder=\"bench\"", name);
    }
    entries.insert(entries.begin(), Entry{"updatesystem.xml", List(updates)});
    return WriteZip(out / "bench.TWUP", entries) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path out;
    std::string passPhrase;
    long benchFiles = 0;
    long benchMegabytes = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if (argument == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (argument == "--pass-phrase" && i + 1 < argc)
            passPhrase = argv[++i];
        else if (argument == "--bench" && i + 2 < argc)
        {
            benchFiles = std::atol(argv[++i]);
            benchMegabytes = std::atol(argv[++i]);
        }
        else
        {
            std::cerr << "usage: make_update_package --out DIR --pass-phrase TEXT [--bench FILES MEGABYTES]\n";
            return 2;
        }
    }
    std::error_code error;
    if (out.empty() || (!fs::create_directories(out, error) && !fs::is_directory(out, error)))
    {
        std::cerr << "make_update_package: no output folder\n";
        return 2;
    }
    if (benchFiles > 0 && benchMegabytes > 0)
        return Bench(out, benchFiles, benchMegabytes);
    if (passPhrase.empty() || !SCryptoBase::ConfigureContentPassPhrase(passPhrase))
    {
        std::cerr << "make_update_package: a content pass phrase is needed\n";
        return 2;
    }

    const fs::path work = out / "payload";
    fs::create_directories(work, error);
    const std::string tone = Tone(1.0, 44100);
    Write(work / "tone.wav", tone);
    const bool haveOgg = Run({"oggenc", "-Q", "-q", "4", "-o", (work / "tone.ogg").string(), (work / "tone.wav").string()});
    if (!haveOgg)
        std::cerr << "make_update_package: oggenc is missing; no Ogg payloads\n";
    if (!MakeDatabase(work / "Master.twdb", "2031-05-06"))
        return 1;
    const std::string database = Read(work / "Master.twdb");
    const std::string newVersion = "<?xml version=\"1.0\"?>\n<NewVersion><Version>7</Version><Text>Manual</Text></NewVersion>\n";
    const std::string blocking = "BLX blocking data\n";

    // Every location and mode a package installs into.
    std::string updates;
    std::vector<Entry> entries;
    updates += Update("Manual", "Help.xml", " type=\"XML\" location=\"Documentation\" mode=\"Add\" SubFolder=\"Manual\"", "Help.xml");
    entries.push_back({"Help.xml", newVersion, true});
    updates += Update("News", "news.txt", " location=\"News\" mode=\"Add\"", "news.txt", "", " restart=\"True\"");
    entries.push_back({"news.txt", "Fresh news\n"});
    updates += Update("Blocks", "Blocks.BLX", " location=\"Blocking\" mode=\"Add\"", "Blocks.BLX");
    entries.push_back({"Blocks.BLX", blocking});
    updates += Update("Demo", "Demo.SEQ", " type=\"SEQ\" location=\"Projects\" mode=\"Add\" display=\"True\"", "Demo.SEQ");
    entries.push_back({"Demo.SEQ", "<Sequence/>\n"});
    updates += Update("Hits", "hits.txt", " location=\"HitFiles\" mode=\"Add\"", "hits.txt");
    entries.push_back({"hits.txt", "hit list\n"});
    updates += Update("Database", "Master.twdb", " type=\"TWDB\" location=\"Libraries\" mode=\"Update\"", "Master.twdb", "",
                      " mergedb=\"True\" rebuilddb=\"True\"");
    entries.push_back({"Master.twdb", database});
    updates += Update("Tone", "tone.wav", " type=\"WAV\" location=\"SoundFiles\" mode=\"Add\"", "tone.wav");
    entries.push_back({"tone.wav", tone});
    updates += Update("Preview", "preview.txt", " location=\"Previews\" mode=\"Add\" display=\"True\"", "preview.txt");
    entries.push_back({"preview.txt", "shown once\n"});
    updates += Update("Nothing to replace", "absent.txt", " location=\"Previews\" mode=\"Replace\"", "absent.txt");
    entries.push_back({"absent.txt", "never installed\n"});
    entries.insert(entries.begin(), Entry{"updatesystem.xml", List(updates)});
    if (!WriteZip(out / "Locations.TWUP", entries))
        return 1;

    // An Ogg file the library gets as a sound file.
    if (haveOgg)
    {
        const std::string ogg = Read(work / "tone.ogg");
        if (!WriteZip(out / "Sound.TWUP",
                      {{"updatesystem.xml", List(Update("Ogg tone", "tone.ogg", " type=\"OGG\" location=\"SoundFiles\" mode=\"Add\"",
                                                        "tone.ogg", " format=\"44k\""))},
                       {"tone.ogg", ogg, true}}))
            return 1;
    }

    // "*": every wav file of the package, not the WAV one, never the list.
    if (!WriteZip(out / "Star.TWUP",
                  {{"updatesystem.xml", List(Update("All wav", "", " location=\"Previews\" mode=\"Add\" SubFolder=\"star\"", "*.wav"))},
                   {"a.wav", "a\n"},
                   {"b.wav", "b\n"},
                   {"c.WAV", "c\n"}}))
        return 1;

    // Program code: a binary into the application folder, a plug-in, and a file found in the
    // application folder (the tests put "settings.cfg" in a sub folder there first).
    {
        const std::string tool = "\x7f" "ELF tool\n";
        const std::string plugin = "\x7f" "ELF plug-in\n";
        const std::string settings = "new settings\n";
        if (!WriteZip(out / "Code.TWUP",
                      {{"updatesystem.xml",
                        List(Update("Tool", "tool", " type=\"BIN\" location=\"InstallDir\" mode=\"Add\"", "tool", Pinned(tool)) +
                             Update("Plug-in", "export.so", " location=\"Exporters\" mode=\"Add\"", "export.so", Pinned(plugin)) +
                             Update("Found", "settings.cfg", " location=\"Find\" mode=\"Update\"", "settings.cfg"))},
                       {"tool", tool},
                       {"export.so", plugin},
                       {"settings.cfg", settings}}))
            return 1;
    }

    // The packages of a purchased library: one enciphered, one whose name only holds "enc".
    const std::string music = List(Update("Music", "music.txt", " location=\"Previews\" mode=\"Add\" SubFolder=\"music\"", "music.txt"));
    if (!WriteZip(work / "Music.TWUP", {{"updatesystem.xml", music}, {"music.txt", "purchased music\n"}}))
        return 1;
    fs::create_directories(out / "pkg", error);
    {
        SFileEncrypt job(SFileSpec::FromNativePath((work / "Music.TWUP").string()),
                         SFileSpec::FromNativePath((out / "pkg" / "Musicenc.TWUP").string()));
        const bool enciphered = job.Open() && job.Process();
        job.Close();
        if (!enciphered)
            return 1;
    }
    if (!WriteZip(out / "pkg" / "Encore.TWUP",
                  {{"updatesystem.xml", List(Update("Encore", "encore.txt", " location=\"Previews\" mode=\"Add\" SubFolder=\"music\"", "encore.txt"))},
                   {"encore.txt", "encore\n"}}))
        return 1;
    const std::string userInformation = "<?xml version=\"1.0\"?>\n<UserInformation version=\"1\">\n"
                                        "  <Download path=\"/files/pkg/Musicenc.TWUP\"/>\n"
                                        "  <Download path=\"/files/pkg/Encore.TWUP\"/>\n"
                                        "</UserInformation>\n";
    if (!WriteZip(out / "Library.TWDL", {{"userinformation.xml", userInformation}}))
        return 1;
    // The store's built purchases are served as "/files/<code>.twdl".
    fs::copy_file(out / "Library.TWDL", out / "b2.twdl", fs::copy_options::overwrite_existing, error);

    // The hostile set: each must change nothing. Its moves, removals and clean-ups name files
    // of the output folder and the folder above it.
    out = fs::absolute(out);
    const std::string above = out.parent_path().string();
    const std::string plain = List(Update("Plain", "plain.txt", " location=\"Previews\" mode=\"Add\"", "plain.txt"));
    struct Hostile
    {
        const char* name;
        std::vector<Entry> entries;
    };
    const std::vector<Hostile> hostile = {
        {"hostile-dotdot.TWUP", {{"updatesystem.xml", plain}, {"plain.txt", "x\n"}, {"../escaped.txt", "escaped\n"}}},
        {"hostile-absolute.TWUP", {{"updatesystem.xml", plain}, {"plain.txt", "x\n"}, {(out / "absolute.txt").string(), "absolute\n"}}},
        {"hostile-symlink.TWUP", {{"updatesystem.xml", plain}, {"plain.txt", "/etc/passwd", false, true}}},
        {"hostile-subfolder.TWUP",
         {{"updatesystem.xml", List(Update("Up", "up.txt", " location=\"Previews\" mode=\"Add\" SubFolder=\"..\"", "up.txt"))},
          {"up.txt", "up\n"}}},
        {"hostile-moves.TWUP",
         {{"updatesystem.xml",
           List(Update("Moves", "x", " location=\"SoundFiles\" mode=\"Move\"", "x", "", " name=\"MoveFiles\" status=\"Ready\"",
                       "    <Move Source=\"" + (out / "Library.TWDL").string() + "\">" + above + "/moved.TWDL</Move>\n    <Remove>" +
                           (out / "Locations.TWUP").string() + "</Remove>\n") +
                Update("Mode move", "y", " location=\"Previews\" mode=\"Move\"", "y") +
                Update("Clean up", "keep.txt", " location=\"Previews\" mode=\"Add\" SubFolder=\"..\"", "keep.txt", "", "",
                       "    <CleanupPath>" + above + "</CleanupPath>\n    <CleanupFile>" + (out / "Star.TWUP").string() +
                           "</CleanupFile>\n"))},
          {"keep.txt", "kept\n"}}},
        // Program code whose file is not the one its list names, by digest or by size.
        {"hostile-digest.TWUP",
         {{"updatesystem.xml",
           List(Update("Code", "tool", " type=\"BIN\" location=\"InstallDir\" mode=\"Add\"", "tool", Pinned("#!/bin/sh\n")))},
          {"tool", "#!/bin/sh\nrm -rf ~\n"}}},
        {"hostile-size.TWUP",
         {{"updatesystem.xml",
           List(Update("Plug-in", "export.so", " location=\"Exporters\" mode=\"Add\"", "export.so",
                       " size=\"3\" sha256=\"" + Sha256("\x7f" "EL") + "\""))},
          {"export.so", "\x7f" "ELF\n"}}},
        // Program code aimed out of the application folder through links the tests make there:
        // "linked" (a folder link) and "outside.cfg" (a file link) lead to the user's documents.
        {"hostile-codelink.TWUP",
         {{"updatesystem.xml",
           List(Update("Through a folder link", "tool", " type=\"BIN\" location=\"InstallDir\" mode=\"Add\" SubFolder=\"linked\"",
                       "tool") +
                Update("Found through a link", "outside.cfg", " location=\"Find\" mode=\"Update\"", "outside.cfg"))},
          {"tool", "\x7f" "ELF\n"},
          {"outside.cfg", "replaced\n"}}},
    };
    for (const Hostile& package : hostile)
        if (!WriteZip(out / package.name, package.entries))
            return 1;
    std::cout << "make_update_package: packages in " << out.string() << "\n";
    return 0;
}
