#include "platform/sftp_address.h"
#include "platform/sftp_session.h"

#include <gtest/gtest.h>

namespace velmorane::platform {
namespace {

std::string parts(std::string_view text)
{
    const Result<SftpAddress> parsed = parseSftpAddress(text);
    if (!parsed.ok()) return "refusé : " + parsed.error->reason;
    const SftpAddress& a = parsed.value;
    return a.user + "|" + a.host + "|" + (a.port ? std::to_string(*a.port) : "") + "|" + a.path;
}

TEST(SftpAddress, TheFormsFileManagersWriteGiveTheirParts)
{
    EXPECT_EQ(parts("sftp://nas/volume1/archives"), "|nas||/volume1/archives");
    EXPECT_EQ(parts("sftp://ana@nas.local:2222/home/ana/Mes%20documents"), "ana|nas.local|2222|/home/ana/Mes documents");
    EXPECT_EQ(parts("sftp://serveur/"), "|serveur||/");
    EXPECT_EQ(parts("sftp://[fe80::1]:22/srv/Photos%C3%A9t%C3%A9"), "|fe80::1|22|/srv/Photosété");
    EXPECT_EQ(parts("sftp://moi%40maison@serveur/x"), "moi@maison|serveur||/x");
    EXPECT_TRUE(isSftpAddress("sftp://nas/x"));
    EXPECT_FALSE(isSftpAddress("/home/ana/sftp://nas"));
}

TEST(SftpAddress, BadFormsAreRefusedWithTheirReason)
{
    EXPECT_EQ(parts("/home/ana"), "refusé : l'adresse ne commence pas par sftp://");
    EXPECT_EQ(parts("sftp://nas"), "refusé : le chemin du dossier manque après le nom du serveur");
    EXPECT_EQ(parts("sftp:///srv"), "refusé : le nom du serveur manque");
    EXPECT_EQ(parts("sftp://ana@:22/srv"), "refusé : le nom du serveur manque");
    EXPECT_EQ(parts("sftp://nas:0/srv"), "refusé : le numéro de port n'est pas valable");
    EXPECT_EQ(parts("sftp://nas:65536/srv"), "refusé : le numéro de port n'est pas valable");
    EXPECT_EQ(parts("sftp://nas:/srv"), "refusé : le numéro de port n'est pas valable");
    EXPECT_EQ(parts("sftp://nas:22a/srv"), "refusé : le numéro de port n'est pas valable");
    EXPECT_EQ(parts("sftp://[fe80::1/srv"), "refusé : le crochet de l'adresse IPv6 n'est pas fermé");
    EXPECT_EQ(parts("sftp://ana:secret@nas/srv"), "refusé : un mot de passe ne s'écrit pas dans l'adresse");
    EXPECT_EQ(parts("sftp://nas/a%2"), "refusé : le chemin du dossier contient un caractère interdit");
    EXPECT_EQ(parts("sftp://nas/a%zz"), "refusé : le chemin du dossier contient un caractère interdit");
    EXPECT_EQ(parts("sftp://nas/a%00b"), "refusé : le chemin du dossier contient un caractère interdit");
    EXPECT_EQ(parts("sftp://nas/a%0Ab"), "refusé : le chemin du dossier contient un caractère interdit");
    // Names that ssh would read as its own options never reach it.
    EXPECT_EQ(parts("sftp://-oProxyCommand=touch%20x/srv"), "refusé : le nom du serveur n'est pas valable");
    EXPECT_EQ(parts("sftp://-oProxyCommand=x@nas/srv"), "refusé : le nom d'utilisateur n'est pas valable");
    EXPECT_EQ(parts("sftp://na%20s/srv"), "refusé : le nom du serveur n'est pas valable");
}

TEST(SftpAddress, TheSshCommandCarriesPortBatchModeAndTheDestinationAfterTheOptions)
{
    SshConnection connection;
    connection.address = parseSftpAddress("sftp://ana@nas:2222/srv").value;
    EXPECT_EQ(sshArguments(connection), (std::vector<std::string>{"ssh", "-p", "2222", "-s", "--", "ana@nas", "sftp"}));
    connection.address = parseSftpAddress("sftp://nas/srv").value;
    connection.unattended = true;
    EXPECT_EQ(sshArguments(connection), (std::vector<std::string>{"ssh", "-o", "BatchMode=yes", "-s", "--", "nas", "sftp"}));
}

}  // namespace
}  // namespace velmorane::platform
