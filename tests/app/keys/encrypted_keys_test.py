"""Key files that are encrypted with a password: PKCS #8, PBES2 with PBKDF2 and GOST 28147-89."""

import contextlib
import fcntl
import os
import shutil
import subprocess
import termios
import unittest

import kat
from program import main
from signatures import SignatureTest

PASSWORD = b"correct horse"
GENEROUS = 600_000
UKM = "0102030405060708"


def element(tag, *parts):
    content = b"".join(parts)
    size = len(content)
    length = bytes([size]) if size < 128 else bytes([0x81,
                                                     size]) if size < 256 else bytes([0x82]) + size.to_bytes(2, "big")
    return bytes([tag]) + length + content


def integer(number):
    return element(2, number.to_bytes(number.bit_length() // 8 + 1, "big", signed=True))


def identifier(text):
    return element(6, bytes.fromhex(text))


PBES2, PBKDF2 = identifier("2a864886f70d01050d"), identifier("2a864886f70d01050c")
HMAC_GOST, CIPHER_GOST = identifier("2a850302020a"), identifier("2a8503020215")
CRYPTOPRO_A = identifier("2a850302021f01")
HMAC_SHA1 = identifier("2a864886f70d0207")


def encrypted(salt, iterations, iv, ciphertext, *, length=b"", function=HMAC_GOST, null=b"\5\0", cipher=CIPHER_GOST,
              sbox=CRYPTOPRO_A, scheme=PBES2):
    derivation = element(0x30, PBKDF2, element(0x30, element(4, salt), integer(iterations), length,
                                               element(0x30, function, null) if function else b""))
    parameters = element(0x30, derivation, element(0x30, cipher, element(0x30, element(4, iv), sbox)))
    return element(0x30, element(0x30, scheme, parameters), element(4, ciphertext))


class Encrypted(SignatureTest):
    def setUp(self):
        super().setUp()
        self.write("password", PASSWORD + b"\n", 0o600)
        self.write("wrong", b"Correct horse\n", 0o600)

    def make(self, *command, iterations=("--iterations", "1000"), password="password"):
        done = self.run_vrx(*command, *iterations, "--password-file", password)
        warning = b"vrx: warning: with only 1000 iterations, passwords can be guessed quickly; use 600000 or more\n"
        self.assertEqual((done.code, done.out, done.err), (0, b"", warning if iterations else b""))

    def known(self):
        """The known answer, as the fields of a file, with the key in it."""
        for answer in kat.answers("gostr3411/pbes2.kat"):
            fields = [answer.octets("salt"), int(answer.pop("iterations")), answer.octets("iv"),
                      answer.octets("ciphertext")]
            self.write("theirs", answer.octets("password"), 0o600)
            return fields, answer.octets("plaintext")
        return self.fail("no known answer")


class Signatures(Encrypted):
    def test_a_key_of_another_program_is_read(self):
        fields, plaintext = self.known()
        self.write("plain", plaintext, 0o600)
        public = self.vrx("pubkey", "plain")
        contents = [encrypted(*fields), encrypted(*fields, length=integer(32)), encrypted(*fields, null=b"")]
        for content in [*contents, self.pem("ENCRYPTED PRIVATE KEY", contents[0])]:
            self.write("locked", content, 0o600)
            self.assertEqual(self.vrx("pubkey", "--password-file", "theirs", "locked"), public)

    def test_every_command_that_takes_a_private_key_takes_it(self):
        self.pair("peer", "A")
        for form in ("pem", "der"):
            self.make("keypair", "--curve", "A", "--format", form, "--out", form)
            self.assertEqual(self.mode(form), 0o600)
            options = ["--password-file", "password"]
            self.vrx("pubkey", *options, "-o", "pub", form)
            self.vrx("sign", "-k", form, *options, "-o", "sig", "letter")
            self.valid(key="pub")
            ours = self.vrx("agree", "-k", form, "-p", "peer.pub", "--ukm", UKM, *options)
            self.assertEqual(self.vrx("agree", "-k", "peer.key", "-p", "pub", "--ukm", UKM), ours)
            os.unlink(self.path("pub"))
        self.assertTrue(self.read("pem").startswith(b"-----BEGIN ENCRYPTED PRIVATE KEY-----\n"))
        self.assertEqual(self.read("der")[0], 0x30)

    def test_two_files_of_one_password_share_nothing(self):
        for name in ("one", "two"):
            self.make("keygen", "--out", name)
        one, two = self.der("one"), self.der("two")
        self.assertNotEqual(one[40:80], two[40:80])
        self.assertNotEqual(one[-40:], two[-40:])

    def test_the_default_iteration_count_draws_no_warning(self):
        self.make("keygen", "--out", "new", iterations=())
        self.assertIn(integer(GENEROUS), self.der("new"))
        self.vrx("mac", "-k", "new", "--password-file", "password", "letter")

    def test_a_wrong_password_is_an_error_and_writes_nothing(self):
        self.make("keypair", "--curve", "A", "--out", "locked")
        self.make("keygen", "--out", "cipher")
        before = self.names()
        wrong = ["--password-file", "wrong"]
        self.vrx("keypair", "--curve", "A", "--out", "plain")
        self.refused("mac", "-k", "plain", "letter", says="holds more than 66 bytes")
        before = self.names()
        for command in (["sign", "-k", "locked", "-o", "new", "letter"], ["pubkey", "-o", "new", "locked"]):
            self.refused(*command, *wrong, says="the password does not open 'locked'; type it again")
        for command in (["encrypt", "-k", "cipher", "-o", "new", "letter"],
                        ["mac", "-k", "cipher", "-o", "new", "letter"],
                        ["diversify", "-k", "cipher", "--ukm", UKM, "-o", "new"], ["hmac", "-k", "cipher", "letter"]):
            self.refused(*command, *wrong, says="the password does not open 'cipher'; type it again")
        self.assertEqual(self.names(), before)

    def test_malformed_and_unknown_files_are_refused(self):
        fields, _ = self.known()
        salt, iterations, iv, ciphertext = fields
        whole = encrypted(*fields)
        unknown = [encrypted(*fields, function=HMAC_SHA1), encrypted(*fields, function=b""),
                   encrypted(*fields, cipher=identifier("2a850302021501")), encrypted(*fields, scheme=PBKDF2),
                   encrypted(*fields, sbox=identifier("2a850302021f09"))]
        damaged = [encrypted(salt, 0, iv, ciphertext), encrypted(salt, iterations, iv[:7], ciphertext),
                   encrypted(b"", iterations, iv, ciphertext), encrypted(salt, iterations, iv, b""),
                   encrypted(*fields, length=integer(16)), encrypted(*fields, null=b"\5\1\0"),
                   element(0x30, whole[3:], b"\5\0"),
                   encrypted(salt, -1, iv, ciphertext), element(0x30, element(0x30), element(4, ciphertext))]
        for contents, says in ((unknown, "uses an unsupported encryption"),
                               (damaged, "is an encrypted key, but damaged")):
            for content in contents:
                for written in (self.pem("ENCRYPTED PRIVATE KEY", content), content):
                    self.write("locked", written, 0o600)
                    for command in (["pubkey", "locked"], ["sign", "-k", "locked", "letter"],
                                    ["mac", "-k", "locked", "letter"],
                                    ["encrypt", "-k", "locked", "letter"], ["hmac", "-k", "locked", "letter"]):
                        self.refused(*command, "--password-file", "theirs", says="'locked' " + says)
                done = self.run_vrx("inspect", "locked")
                self.assertEqual((done.code, done.err), (1, b"") if contents is damaged else (0, b""))
                self.assertIn(b"an encrypted key in DER, but damaged" if contents is damaged else b"not supported",
                              done.out)
        for number, shown in ((2_000_000_000, "2000000000"), (10_000_001, "10000001"),
                              (1 << 31, "more than 2147483647"),
                              (1 << 70, "more than 2147483647")):
            self.write("locked", encrypted(salt, number, iv, ciphertext), 0o600)
            self.refused("pubkey", "--password-file", "theirs", "locked",
                         says=f"asks for {shown} iterations; this program does at most 10000000")
            self.assertIn(f"  iterations:  {shown}\n".encode(), self.vrx("inspect", "locked"))
        for size in range(len(whole)):
            self.write("locked", whole[:size], 0o600)
            self.refused("pubkey", "--password-file", "theirs", "locked", says="'locked' ")
        self.refused("mac", "-k", "locked", "letter",
                     says="holds more than 66 bytes; a key is 32 bytes, 64 hexadecimal digits "
                          "with an optional newline, or an encrypted key in PEM or DER")

    def test_keys_for_another_purpose_are_refused(self):
        self.make("keypair", "--curve", "A", "--out", "pair")
        self.make("keygen", "--out", "cipher")
        options = ["--password-file", "password"]
        self.refused("mac", "-k", "pair", *options, "letter",
                     says="'pair' holds an encrypted key that is not of the cipher")
        self.refused("hmac", "-k", "pair", *options, "letter",
                     says="'pair' holds an encrypted key that is not of the cipher")
        self.refused("sign", "-k", "cipher", *options, "letter", says="'cipher' is not a private key")
        self.refused("verify", "-k", "pair", "-S", "letter", "letter",
                     says="holds an encrypted private key where a public one")

    def test_wrong_use(self):
        for command, says in ((["keypair", "--curve", "A", "--format", "raw", "--password"],
                               "a raw key cannot be encrypted"),
                              (["keygen", "--hex", "--password"], "--hex and --password exclude each other"),
                              (["keygen", "--iterations", "7"], "--iterations belongs to --password"),
                              (["keygen", "--password", "-n", "0"],
                               "--iterations takes a number from 1 to 10000000, not '0'"),
                              (["keygen", "--password-file", "a", "--password-fd", "3"], "exclude each other")):
            self.refused(*command, "--out", "new", says=says)
        for command in (["sign", "-k", "k"], ["mac", "-k", "k", "-"], ["hmac", "-k", "k", "-"], ["encrypt", "-k", "k"],
                        ["pubkey"], ["diversify", "-k", "-", "--ukm", UKM]):
            for source in (["--password-file", "-"], ["--password-fd", "0"]):
                self.refused(*command, *source,
                             says="standard input cannot be both the password and the input of the command")


class Passwords(Encrypted):
    """What a file or descriptor may hold as a password."""

    CONTENTS = [b"x", b"x\n", b"x\r\n", b"a\0b\n", b"\0", b"\xff\xfe\x80\n", "пароль\n".encode(), b" x \n", b"x\r",
                b"y" * (1 << 20)]

    def test_every_content_opens_what_it_locked_and_nothing_else(self):
        passwords = {}
        for content in self.CONTENTS:
            self.write("password", content, 0o600)
            self.make("keygen", "--out", "new")
            mac = self.vrx("mac", "-k", "new", "--password-file", "password", "letter")
            self.assertEqual(self.vrx("mac", "-k", "new", "--password-fd", "0", "letter", stdin=content), mac)
            line = content.removesuffix(b"\n").removesuffix(b"\r") if content.endswith(b"\n") else content
            passwords[line] = self.read("new")
            os.unlink(self.path("new"))
        self.assertEqual(len(passwords), len(self.CONTENTS) - 2)  # x is there three times
        for own, locked in passwords.items():
            self.write("locked", locked, 0o600)
            for other in passwords:
                done = self.run_vrx("mac", "-k", "locked", "--password-fd", "0", "letter", stdin=other)
                self.assertEqual(done.code, 0 if own == other else 2, (own[:9], other[:9], done.err))

    def test_an_empty_password_draws_a_warning(self):
        few = b"vrx: warning: with only 1000 iterations, passwords can be guessed quickly; use 600000 or more\n"
        empty = b"vrx: warning: the password is empty\n"
        for name, content in (("nothing", b""), ("newline", b"\n"), ("crlf", b"\r\n")):
            self.write("password", content, 0o600)
            done = self.run_vrx("keygen", "-n", "1000", "--password-file", "password", "--out", name)
            self.assertEqual((done.code, done.err), (0, few + empty))
            done = self.run_vrx("mac", "-k", name, "--password-file", "password", "letter")
            self.assertEqual((done.code, done.err), (0, empty))

    def test_contents_that_are_refused(self):
        self.make("keygen", "--out", "locked")
        for command in (["keygen", "--out", "new"], ["keypair", "--curve", "A", "--out", "new"],
                        ["mac", "-k", "locked", "letter"]):
            for content in (b"two\nlines", b"line\n\n"):
                self.write("two", content, 0o600)
                self.refused(*command, "--password-file", "two",
                             says="'two' holds more than one line; a password is one line")
            self.refused(*command, "--password-file", "/dev/zero", says="'/dev/zero' holds more than 16 MiB")
            self.refused(*command, "--password-file", ".", says="cannot read '.'")
            self.refused(*command, "--password-file", "none", says="cannot open 'none'")
            self.refused(*command, "--password-fd", "77", says="cannot open file descriptor 77")
        self.assertNotIn("new", self.names())


class Ciphers(Encrypted):
    def test_every_command_that_takes_a_key_takes_it(self):
        self.make("keygen", "--out", "locked")
        options = ["--password-file", "password"]
        self.vrx("encrypt", "-k", "locked", *options, "-o", "secret", "letter")
        self.assertEqual(self.vrx("decrypt", "-k", "locked", *options, "secret"), b"Dear reader\n")
        for command in (["mac"], ["hmac"]):
            self.write("list", self.vrx(*command, "-k", "locked", *options, "letter"))
            self.assertEqual(self.vrx(*command, "-k", "locked", *options, "--check", "list"), b"letter: OK\n")
        self.vrx("diversify", "-k", "locked", *options, "--ukm", UKM)

    def test_a_file_may_have_64_kib_with_its_comments(self):
        self.make("keygen", "--out", "locked")
        content = self.read("locked")
        use = ["-k", "long", "--password-file", "password", "letter"]
        self.write("long", b"#" * (65_535 - len(content)) + b"\n" + content, 0o600)
        self.vrx("mac", *use)
        self.write("long", b"#" * (65_536 - len(content)) + b"\n" + content, 0o600)
        self.refused("mac", *use, says="'long' holds more than 66 bytes")

    def test_a_key_with_its_public_key_is_read(self):
        self.vrx("keypair", "--curve", "A", "--format", "der", "--out", "der")
        point = self.vrx("pubkey", "--format", "der", "der")[-64:]
        body = self.read("der")[2:].replace(integer(0), integer(1), 1) + element(0x81, b"\0" + point)
        fields, _ = self.known()
        key = self.run_vrx("derive", "--kdf", "pbkdf2", "--salt", fields[0].hex(), "--iterations", "1000",
                           "--password-file", "theirs", "--raw").out
        self.write("derived", key, 0o600)
        self.write("info", element(0x30, body))
        ciphertext = self.vrx("encrypt", "-k", "derived", "--mode", "gfb", "--iv", fields[2].hex(), "info")
        self.write("locked", encrypted(fields[0], 1000, fields[2], ciphertext), 0o600)
        self.assertEqual(self.vrx("pubkey", "--password-file", "theirs", "locked"), self.vrx("pubkey", "der"))

    def test_a_block_without_a_label_is_refused(self):
        self.vrx("keypair", "--curve", "A", "--out", "pem")
        self.write("nameless", self.read("pem").replace(b"PRIVATE KEY", b""), 0o600)
        self.refused("pubkey", "nameless", says="'nameless' is not a complete key file in PEM or DER")

    def test_the_key_inside_is_used(self):
        fields, _ = self.known()
        # Makes a key file with the password, salt and IV of the known answer. The program itself encrypts the key in
        # cipher feedback mode.
        plain = element(0x30, integer(0), element(0x30, CIPHER_GOST), element(4, bytes(range(32))))
        key = self.run_vrx("derive", "--kdf", "pbkdf2", "--salt", fields[0].hex(), "--iterations", "1000",
                           "--password-file", "theirs", "--raw").out
        self.write("derived", key, 0o600)
        self.write("info", plain)
        ciphertext = self.vrx("encrypt", "-k", "derived", "--mode", "gfb", "--iv", fields[2].hex(), "info")
        self.write("locked", encrypted(fields[0], 1000, fields[2], ciphertext), 0o600)
        theirs = ["--password-file", "theirs"]
        self.assertEqual(self.vrx("mac", "-k", "locked", *theirs, "letter"), self.vrx("mac", "-k", "key", "letter"))
        self.assertEqual(self.vrx("hmac", "-k", "locked", *theirs, "letter"), self.vrx("hmac", "-k", "key", "letter"))


class Terminal(Encrypted):
    """The program with a terminal of its own."""

    def setUp(self):
        super().setUp()
        self.terminal, self.program_end = self.open_terminal()
        self.addCleanup(os.close, self.terminal)
        self.addCleanup(os.close, self.program_end)
        os.set_blocking(self.terminal, False)
        self.shown = b""

    def typed(self, answers, *command):
        def take_terminal():
            os.setsid()
            fcntl.ioctl(self.program_end, termios.TIOCSCTTY, 0)

        process = self.start(*command, preexec_fn=take_terminal, pass_fds=[self.program_end])
        for prompt, answer in answers:
            def prompted(prompt=prompt):
                with contextlib.suppress(BlockingIOError):
                    self.shown += os.read(self.terminal, 4096)
                return self.shown.endswith(prompt)
            self.wait_for(prompted, prompt.decode())
            os.write(self.terminal, answer + b"\n")
        out, err = process.communicate(timeout=60)
        return process.returncode, out, err

    def test_new_keys_ask_twice_and_old_ones_once(self):
        new = [(b"New password of 'new': ", PASSWORD), (b"Password again: ", PASSWORD)]
        for command in (["keypair", "--curve", "A"], ["genkey", "--curve", "A"], ["keygen"]):
            code, out, err = self.typed(new, *command, "--password", "--iterations", "1000", "--out", "new")
            self.assertEqual((code, out, err.count(b"\n")), (0, b"", 1))
            self.assertIn(b"with only 1000 iterations", err)
            if command != ["keygen"]:
                code, out, err = self.typed([(b"Password of 'new': ", PASSWORD)], "pubkey", "new")
                self.assertEqual((code, out, err), (0, self.vrx("pubkey", "--password-file", "password", "new"), b""))
            os.unlink(self.path("new"))
        self.assertNotIn(PASSWORD, self.shown)

    def test_two_different_passwords_make_no_file(self):
        code, _, err = self.typed([(b"New password of 'new': ", PASSWORD), (b"Password again: ", b"other")], "keygen",
                                  "--password", "--out", "new")
        self.assertEqual((code, err), (2, b"vrx: the two passwords are not the same; try again\n"))
        self.assertNotIn("new", self.names())

    def test_prompts_escape_names(self):
        name = "a\x1b[2J\u202e'"
        shown = b"'a\\x1b[2J\\xe2\\x80\\xae\\'': "
        new = [(b"New password of " + shown, PASSWORD), (b"Password again: ", PASSWORD)]
        self.assertEqual(self.typed(new, "keygen", "--password", "-n", "1000", "--out", name)[0], 0)
        self.assertEqual(self.typed([(b"Password of " + shown, PASSWORD)], "mac", "-k", name, "letter")[0], 0)
        self.assertNotIn(b"\x1b", self.shown)

    def test_nobody_is_asked_for_a_key_without_a_password(self):
        self.assertEqual(self.typed([], "mac", "-k", "key", "letter")[0], 0)
        self.assertEqual(self.shown, b"")


def engine():
    """The command line of OpenSSL with its GOST engine, or None."""
    openssl = shutil.which("openssl")
    if openssl and subprocess.run([openssl, "engine", "gost"], capture_output=True, check=False).returncode == 0:
        return openssl
    return None


@unittest.skipUnless(engine(), "no OpenSSL with its GOST engine, so no file is exchanged with it")
class Engine(Encrypted):
    def openssl(self, *arguments):
        done = subprocess.run([engine(), *arguments], cwd=self.folder, capture_output=True, check=False, timeout=60,
                              env={**os.environ, "OPENSSL_CONF": "/dev/null",
                                   "CRYPT_PARAMS": "id-Gost28147-89-CryptoPro-A-ParamSet"})
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_it_reads_what_is_written_here(self):
        self.make("keypair", "--curve", "A", "--out", "locked")
        self.openssl("pkey", "-engine", "gost", "-in", "locked", "-passin", "file:password", "-pubout", "-out", "pub")
        self.assertEqual(self.read("pub"), self.vrx("pubkey", "--password-file", "password", "locked"))

    def test_passwords_mean_the_same_there(self):
        for content in (b"x", "пароль".encode(), b"\xff\xfe", b" x ", b"y" * 1000):
            self.write("password", content + b"\n", 0o600)
            self.make("keypair", "--curve", "B", "--out", "locked")
            self.openssl("pkey", "-engine", "gost", "-in", "locked", "-passin", "file:password", "-pubout", "-out",
                         "pub")
            self.assertEqual(self.read("pub"), self.vrx("pubkey", "--password-file", "password", "locked"))
            self.openssl("pkey", "-engine", "gost", "-in", "locked", "-passin", "file:password", "-out", "plain")
            os.chmod(self.path("plain"), 0o600)
            self.assertEqual(self.vrx("pubkey", "plain"), self.read("pub"))
            os.unlink(self.path("locked"))

    def test_its_wrong_passwords_and_other_ciphers_are_refused(self):
        self.vrx("keypair", "--curve", "A", "--out", "plain")
        for more, password, says in ((["-v2", "gost89", "-v2prf", "id-HMACGostR3411-94"], "wrong",
                                      "the password does not open 'locked'"),
                                     (["-v2", "gost89", "-v2prf", "hmacWithSHA256"], "password",
                                      "uses an unsupported encryption"),
                                     (["-v2", "aes-256-cbc"], "password", "uses an unsupported encryption"),
                                     (["-v1", "PBE-SHA1-3DES"], "password", "uses an unsupported encryption")):
            for form in ("PEM", "DER"):
                self.openssl("pkcs8", "-engine", "gost", "-topk8", *more, "-in", "plain", "-passout", "file:password",
                             "-outform", form, "-out", "locked")
                os.chmod(self.path("locked"), 0o600)
                self.refused("pubkey", "--password-file", password, "locked", says=says)

    def test_what_it_writes_is_read_here(self):
        self.vrx("keypair", "--curve", "A", "--out", "plain")
        for form in ("PEM", "DER"):
            self.openssl("pkcs8", "-engine", "gost", "-topk8", "-v2", "gost89", "-v2prf", "id-HMACGostR3411-94",
                         "-iter", "5000", "-in", "plain", "-passout",
                         "file:password", "-outform", form, "-out", "locked")
            os.chmod(self.path("locked"), 0o600)
            self.assertEqual(self.vrx("pubkey", "--password-file", "password", "locked"), self.vrx("pubkey", "plain"))


if __name__ == "__main__":
    main()
