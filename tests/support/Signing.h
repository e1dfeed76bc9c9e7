/*
 * Signs bundles for tests by running the source tree's sign script, either ad hoc or with a key
 * and certificate that openssl makes in a temporary folder; a command that fails throws its error
 * output.
 */
#pragma once

#include "Platform/posix/Process.h"
#include "Platform/signing/CodeSignature.h"
#include "support/TemporaryFolder.h"

#include <stdexcept>

namespace lumivar::test {

inline void mustRun(std::vector<std::string> arguments) {
    const auto result = platform::runProcess({std::move(arguments)});
    if (!result.succeeded()) throw std::runtime_error(result.errors);
}

inline void signAdHoc(const platform::Path& bundle) {
    mustRun({LUMIVAR_SOURCE_DIR "/scripts/sign", bundle});
}

/// A fresh root certificate and one team under it.
class SigningTeam {
public:
    explicit SigningTeam(std::string team = "TESTTEAM") : team_(std::move(team)) {
        certify("root", {"-subj", "/CN=Root"});
        // Needs the root's files from the line above, since -CA has the root issue this
        // certificate instead of its own key.
        certify("team", {"-subj", "/OU=" + team_, "-addext", "basicConstraints=CA:FALSE", "-CA", folder_ / "root.pem",
                         "-CAkey", folder_ / "root.key"});
    }

    platform::CodeSignature::Authority authority() const { return {*platform::readFile(folder_ / "root.pem"), team_}; }

    void sign(const platform::Path& bundle) const {
        mustRun({LUMIVAR_SOURCE_DIR "/scripts/sign", bundle, folder_ / "team.key", folder_ / "team.pem"});
    }

private:
    void certify(const std::string& name, std::vector<std::string> options) const {
        // The command must come before the caller's options. The name "root" yields root.key and
        // root.pem; -noenc leaves the key without a passphrase, so nothing prompts.
        options.insert(options.begin(),
                       {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-noenc",
                        "-keyout", folder_ / (name + ".key"), "-out", folder_ / (name + ".pem")});
        mustRun(std::move(options));
    }

    TemporaryFolder folder_;
    std::string team_;
};

} // namespace lumivar::test
