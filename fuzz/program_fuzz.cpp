// Fuzz target: whole command lines of the program over small files.
//
// Input: one argument per line, up to an empty line; the rest is the file `in`, and standard input.
#include "program.hpp"

namespace {

using vrx::fuzz::Done;
using vrx::fuzz::Files;
using vrx::fuzz::Folder;
using vrx::fuzz::require;

/** The other files of every run. The program itself creates them once. */
const Files& standing_files(Folder& folder) {
    static const Files files = [&] {
        const std::string key = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789ABCDEF";
        const std::string raw = "a private key of thirty-two byte";
        // Runs must be reproducible, so the private key is a constant.
        Files all{{"key", key}, {"raw", raw}, {"text", "a file"}, {"password", "a password\n"}};
        all["table"] = std::string(128, '7');
        all["pem"] =
            "-----BEGIN PRIVATE KEY-----\n"
            "MEMCAQAwHAYGKoUDAgITMBIGByqFAwICIwEGByqFAwICHgEEIAECAwQFBgcICQoL\n"
            "DA0ODxAREhMUFRYXGBkaGxwdHh8g\n"
            "-----END PRIVATE KEY-----\n";
        folder.fill(all);
        const Done made = folder.vrx({"pubkey", "pem"});
        require(made.code == 0, "the private key is one");
        all["pub"] = made.out;
        const Done list = folder.vrx({"hash", "text", "key"});
        require(list.code == 0, "a list is made");
        all["list"] = list.out;
        return all;
    }();
    return files;
}

std::vector<std::string> arguments_of(std::string_view& text) {
    std::vector<std::string> arguments;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty()) break;
        arguments.emplace_back(line.substr(0, line.find('\0')));
    }
    return arguments;
}

/**
 * True if a command line could leave the folder, use the name of a temporary file, or take long. A number of more than
 * four digits may be a count or a length for which the program takes long.
 */
bool is_out_of_bounds(const std::vector<std::string>& arguments) {
    if (!arguments.empty() && arguments.front() == "speed") return true;
    for (const std::string& argument : arguments) {
        const std::size_t last = argument.find_last_not_of("0123456789");
        const std::size_t digits = argument.size() - (last == std::string::npos ? 0 : last + 1);
        if (argument.find('/') != std::string::npos || argument.find(".vrx-") != std::string::npos || digits > 4)
            return true;
    }
    return false;
}

bool writes_lists(const std::string& command) {
    return command == "mac" || command == "hash" || command == "sha1" || command == "hmac";
}

}  // namespace

int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Folder folder;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments = arguments_of(text);
    if (is_out_of_bounds(arguments)) return 0;
    Files files = standing_files(folder);
    files["in"] = text;
    folder.fill(files);
    const Done done = folder.vrx(arguments, text);
    const Files after = folder.files();
    for (const auto& [name, bytes] : after) require(!name.starts_with(".vrx-"), "no temporary file is left");
    const std::string command = arguments.empty() ? "" : arguments.front();
    // A list omits unreadable files, so a partial list is valid output.
    if (done.code == 2 && !writes_lists(command)) require(after == files, "an error leaves all files unchanged");
    if (done.code != 0 || command != "encrypt") return 0;

    // Decryption with the same options returns the text, provided that the text was encrypted and was not the key at
    // the same time.
    const auto run_on = [&](const std::string& content, const char* name, std::string& result) {
        Files given = files;
        given["in"] = content;
        folder.fill(given);
        arguments.front() = name;
        const Done run = folder.vrx(arguments, content);
        result = run.out;
        for (const auto& [made, bytes] : folder.files())
            if (!files.contains(made)) result = bytes;
        return run.code == 0;
    };
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i].ends_with("in") || arguments[i] == "-") return 0;
    std::string longer, ciphertext, plaintext;
    if (!run_on(std::string(text) + "8 more..", "encrypt", longer)) return 0;
    if (!run_on(std::string(text), "encrypt", ciphertext) || longer.size() != ciphertext.size() + 8) return 0;
    require(run_on(ciphertext, "decrypt", plaintext), "what was encrypted is decrypted");
    require(plaintext == text, "decryption gives the text back");
    return 0;
}
