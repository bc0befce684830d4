"""vrx inspect: descriptions of files, without secrets."""

import base64
import json
import os
import re
import resource

import certificates as x509
from certificates import CIPHER_A, CURVE_A, HASH_CRYPTOPRO, HASH_TEST
from messages import published
from program import KEY, ProgramTest, SANITIZED, main, sampled
from signatures import SignatureTest, flipped


class InspectTest(SignatureTest):
    def facts(self, *arguments, code=0, **options):
        """The description of a file, and the facts about it."""
        done = self.run_vrx("inspect", *arguments, **options)
        self.assertEqual((done.code, done.err), (code, b""))
        lines = done.out.decode().splitlines()
        what = re.fullmatch("(?:'[^']*'|standard input): (.*)", lines[0])[1]
        facts = {}
        for line in lines[1:]:
            name, value = re.fullmatch(r"  ([a-z ]+): +(\S.*)", line).groups()
            facts[name] = value
        return what, facts

    def fingerprint(self, name):
        """GOST R 34.11-94 of the public key in DER."""
        octets = self.vrx("pubkey", "--format", "der", name)
        return self.vrx("hash", stdin=octets)[:64].decode() + " (of the public key)"


class Keys(InspectTest):
    def test_key_pairs_in_pem_and_der(self):
        curves = {c["short"]: c for c in json.loads(self.vrx("params", "--json"))["curves"]}
        for curve, entry in curves.items():
            self.pair(curve, curve)
            full = f"{curve} ({entry['name']}, {entry['oid']})"
            for kind, name in (("private", curve + ".key"), ("public", curve + ".pub")):
                self.write("der", self.der(name), 0o600)
                for form, path in (("PEM", name), ("DER", "der")):
                    what, facts = self.facts(path)
                    self.assertEqual(what, f"a {kind} key of GOST R 34.10-2001")
                    self.assertTrue(facts["form"].startswith(form + ", "))
                    self.assertEqual(facts["curve"], full)
                    self.assertIn("cryptopro (id-GostR3411-94-CryptoProParamSet, 1.2.643.2.2.30.1)", facts["hash"])
                    self.assertIn("least significant octet first", facts["byte order"])
                    self.assertEqual(facts["fingerprint"], self.fingerprint(curve + ".key"))
                    self.assertEqual(facts.get("access"), "its owner alone" if kind == "private" else None)

    def test_no_secret_is_printed(self):
        self.pair("a", "A")
        self.pair("r", "A", "--format", "raw")
        self.write("der", self.der("a.key"), 0o600)
        self.write("hex", self.read("r.key").hex().encode(), 0o600)
        for name, secret in (("a.key", self.der("a.key")[-32:]), ("der", self.der("a.key")[-32:]),
                             ("r.key", self.read("r.key")), ("hex", self.read("r.key")), ("key", KEY)):
            for options in ([], ["--curve", "A"]):
                out = self.run_vrx("inspect", *options, name).out.lower()
                for octets in (secret, secret[::-1]):
                    for part in (octets[:8], octets[12:20], octets[-8:]):
                        self.assertNotIn(part, out)
                        self.assertNotIn(part.hex().encode(), out)
                        self.assertNotIn(base64.b64encode(part)[2:-2].lower(), out)

    def test_keys_that_others_can_read(self):
        self.pair("a", "A")
        for name in ("a.key", "key"):
            self.write("open", self.read(name), 0o640)
            self.assertIn("chmod 600", self.facts("open")[1]["access"])

    def test_raw_keys(self):
        for curve, listed in (("A", "A or XchA"), ("B", "B"), ("XchB", "C or XchB"), ("Test", "Test")):
            for name in {"r.key", "r.pub"} & set(self.names()):
                os.remove(self.path(name))
            self.pair("r", curve, "--format", "raw")
            what, facts = self.facts("r.key")
            self.assertIn("32 bytes: a key of the cipher, or a raw private key", what)
            self.assertNotIn("fingerprint", facts)
            private = self.facts("--curve", curve, "r.key")[1]
            what, facts = self.facts("r.pub")
            self.assertEqual(what, "a public key of GOST R 34.10-2001")
            self.assertEqual(facts["curve"].split(",")[0], listed)
            public = self.facts("--curve", curve, "r.pub")[1]
            self.assertEqual(public["curve"], curve)
            self.assertEqual(public["fingerprint"], private["fingerprint"])
            self.assertEqual(facts.get("fingerprint", public["fingerprint"]), public["fingerprint"])
        what, facts = self.facts("--curve", "A", code=1, stdin=bytes(32))
        self.assertIn("no private key on this curve", facts["fault"])

    def test_keys_of_the_cipher(self):
        self.vrx("keygen", "--hex", "--out", "hex")
        self.write("line", self.read("hex").strip(), 0o600)
        self.write("base64", base64.b64encode(KEY), 0o600)
        for name, form in (("key", "bytes"), ("hex", "hexadecimal digits"), ("line", "hexadecimal digits"),
                           ("base64", "base64")):
            what, facts = self.facts(name)
            self.assertIn("a key of the cipher", what)
            self.assertEqual((facts["form"], facts["access"]), (form, "its owner alone"))

    def test_encrypted_keys(self):
        self.write("password", b"password\n", 0o600)
        for form in ("pem", "der"):
            self.vrx("keypair", "--curve", "A", "--format", form, "--password-file", "password", "--out", form)
            what, facts = self.facts(form)
            self.assertEqual(what, "a private key or key of the cipher, encrypted with a password")
            self.assertEqual((facts["form"], facts["iterations"], facts["access"]),
                             (form.upper() + ", PKCS #8, encrypted", "600000", "its owner alone"))
            self.assertIn("CryptoPro-A", facts["cipher"])
        self.write("other", self.read("der").replace(bytes.fromhex("2a850302020a"), bytes.fromhex("2a850302020b")),
                   0o644)
        facts = self.facts("other")[1]
        self.assertEqual((facts["encryption"], "iterations" in facts), ("not supported", False))
        self.assertIn("chmod 600", facts["access"])

    def test_unsupported_keys(self):
        self.pair("a", "A")
        newer = self.der("a.key").replace(bytes.fromhex("06062a8503020213"), bytes.fromhex("06062a8503020214"))
        self.write("other", self.pem("PRIVATE KEY", newer), 0o600)
        self.assertEqual(self.facts("other")[0], "a private key of GOST R 34.10-94, which this program does not use")
        self.write("other", self.pem("DH PARAMETERS", newer))
        self.assertEqual(self.facts("other")[0],
                         "a PEM file with the label 'DH PARAMETERS', which this program does not read")
        for label in ("X509 CRL", "CERTIFICATE REQUEST"):
            self.write("other", self.pem(label, newer))
            self.assertEqual(self.facts("other", code=1)[0], f"a PEM file with the label '{label}', but damaged")

    def test_damaged_files(self):
        self.pair("a", "A")
        bad = self.der("a.pub")[:-1] + bytes([self.der("a.pub")[-1] ^ 1])
        self.write("bad", self.pem("PUBLIC KEY", bad))
        self.assertIn("not on this curve", self.facts("bad", code=1)[1]["fault"])
        self.write("bad", self.pem("PUBLIC KEY", b"nonsense"))
        self.assertIn("but damaged", self.facts("bad", code=1)[0])
        self.write("bad", self.pem("ENCRYPTED PRIVATE KEY", self.der("a.key")), 0o600)
        self.assertIn("but damaged", self.facts("bad", code=1)[0])
        self.write("bad", self.read("a.pub")[:-10])
        self.assertIn("truncated or damaged, or has several blocks", self.facts("bad", code=1)[0])


class Signatures(InspectTest):
    def test_in_all_forms(self):
        self.pair("b", "B")
        for option, form in ((None, "bytes"), ("--hex", "hexadecimal digits"), ("--base64", "base64")):
            self.vrx("sign", "-k", "b.key", *([option] if option else []), "-o", "sig", "letter")
            what, facts = self.facts("sig")
            self.assertIn("a signature of GOST R 34.10-2001", what)
            self.assertEqual(facts["form"], form)
            self.assertEqual(facts["byte order"], "s, then r, each most significant octet first")
            self.write("again", bytes.fromhex(facts["s"] + facts["r"]))
            self.valid(signature="again", key="b.pub")
            self.assertIn("B", re.findall(r"\w+", facts["curve"]))

    def test_ranges(self):
        self.assertIn("in range for Test, A, B, C, XchA, XchB",
                      self.facts(stdin=bytes(31) + b"\1" + bytes(31) + b"\1")[1]["curve"])
        for numbers in (b"\xff" * 64, bytes(64), bytes(63) + b"\1"):
            self.refused("inspect", code=1, stdin=numbers,
                         says="64 bytes, is not a key, certificate, signature or message")


class SBoxes(InspectTest):
    def test_built_in_and_others(self):
        for entry in json.loads(self.vrx("params", "--json"))["sbox_sets"]:
            digits = entry["table"]
            swapped = "".join(digits[i + 1] + digits[i] for i in range(0, 128, 2))
            for content, form in ((digits.encode() + b"\n", "hexadecimal digits"), (bytes.fromhex(swapped), "bytes")):
                what, facts = self.facts(stdin=content)
                self.assertEqual((what, facts), ("S-boxes of the cipher, for --table",
                                                 {"form": form, "name": entry["name"] + ", built in"}))
        identity = "".join(f"{i:x}" * 8 for i in range(16))
        self.assertNotIn("name", self.facts(stdin=identity.encode())[1])


class Certificates(InspectTest):
    def test_the_example_of_rfc_4491(self):
        octets, private = x509.rfc_4491()
        self.write("raw", private, 0o600)
        for content, form in ((octets, "DER"), (self.pem("CERTIFICATE", octets), "PEM")):
            what, facts = self.facts(stdin=content)
            self.assertEqual(what, "a certificate for a key of GOST R 34.10-2001")
            self.assertEqual(facts["form"], form + ", X.509, version 1")
            self.assertEqual(facts["subject"], "CN=GostR3410-2001 example, O=CryptoPro, C=RU, "
                                               "emailAddress=GostR3410-2001@example.com")
            self.assertEqual(facts["issuer"], "the same")
            self.assertEqual(facts["serial"], "2bf5c61ec211bd17c7dcd46266b42e21")
            self.assertEqual(facts["valid"], "2005-08-16 14:18:20 to 2015-08-16 14:18:20 UTC, which is over")
            self.assertTrue(facts["curve"].startswith("XchA "))
            self.assertEqual(facts["fingerprint"], self.facts("--curve", "XchA", "raw")[1]["fingerprint"])
            self.assertEqual(facts["signature"], "GOST R 34.11-94 with GOST R 34.10-2001, self-signed, valid")
        serial = octets.index(bytes.fromhex("2bf5c61e"))
        for place in (serial, len(octets) - 1):
            changed = bytearray(octets)
            changed[place] ^= 1
            self.assertIn("self-signed, NOT valid", self.facts(stdin=bytes(changed))[1]["signature"])

    def certificate(self, *parameter_sets, **fields):
        if "a.key" not in self.names():
            self.pair("a", "A")
        return x509.certificate(x509.to_be_signed(x509.key(x509.algorithm(*parameter_sets),
                                                           self.der("a.pub")[-64:].hex()),
                                                  **fields))

    def test_names_in_all_alphabets(self):
        subject = x509.name(("0603550406", x509.text("13", "RU")),
                            ("060355040a", x509.text("0c", "Ромашка, Inc \x1b[31m")),
                            ("0603550403", x509.text("1e", "Анна", "utf-16-be")),
                            ("060355040b", x509.text("14", "é", "latin-1")),
                            ("06082a85030381030101", x509.text("12", "007")), ("06022a03", "0101ff"),
                            ("0603550404", x509.element("0c", "c1810aff41")), ("060355042a", x509.text("0c", "🙂")),
                            # An overlong form, a surrogate, a number that is too large, and a truncated character.
                            ("0603550407", x509.element("0c", "e08181eda181f4908181f09f99")))
        for locale in ("C", "C.UTF-8"):
            _, facts = self.facts(stdin=self.certificate(CURVE_A, subject=subject), env={"LC_ALL": locale})
            self.assertEqual(facts["subject"], "C=RU, O=Ромашка\\, Inc \\{1b}[31m, CN=Анна, OU=é, INN=007, "
                                               "1.2.3=#ff, SN=Á\\{81}\\{0a}ÿA, GN=🙂, "
                                               "L=à\\{81}\\{81}í¡\\{81}ô\\{90}\\{81}\\{81}ð\\{9f}\\{99}")

    def test_a_certificate_from_an_issuer(self):
        issuer = x509.name(("0603550403", x509.text("0c", "Boris")))
        _, facts = self.facts(stdin=self.certificate(CURVE_A, HASH_TEST, CIPHER_A, issuer=issuer))
        self.assertEqual((facts["subject"], facts["issuer"]), ("CN=Anna", "CN=Boris"))
        self.assertEqual(facts["valid"], "2020-01-01 00:00:00 to 2090-01-01 00:00:00 UTC")
        self.assertTrue(facts["hash"].startswith("test "))
        self.assertTrue(facts["cipher"].startswith("A "))
        self.assertIn("not checked", facts["signature"])
        _, facts = self.facts(stdin=self.certificate(CURVE_A, HASH_CRYPTOPRO, begin="20800101000000Z"))
        self.assertIn("not yet", facts["valid"])
        self.assertIn("self-signed, NOT valid", facts["signature"])

    def test_a_key_of_another_algorithm(self):
        rsa = "300d06092a864886f70d0101010500"
        octets = x509.certificate(x509.to_be_signed(x509.element("30", rsa, "030400300000")))
        what, facts = self.facts(stdin=octets)
        self.assertEqual(what, "a certificate for a key of RSA, which this program does not use")
        self.assertNotIn("fingerprint", facts)

    @sampled
    def test_damage_does_no_harm(self):
        octets = self.certificate(CURVE_A, HASH_CRYPTOPRO)
        for _, bad in flipped(octets):
            done = self.run_vrx("inspect", stdin=bad)
            self.assertIn(done.code, [0, 1])
            self.assertEqual(done.err.count(b"\n"), 0 if done.out else 1)


class Others(InspectTest):
    def test_several_files_and_trouble(self):
        self.pair("a", "A")
        done = self.run_vrx("inspect", "a.pub", "letter", "none", "a.key")
        self.assertEqual((done.code, done.out.count(b"\n'") + 1), (2, 2))
        self.assertIn(b"'letter', 12 bytes, is not a key, certificate, signature or message", done.err)
        self.assertIn(b"cannot open 'none'", done.err)
        self.assertEqual(self.run_vrx("inspect", "a.pub", "letter").code, 1)
        self.refused("inspect", "--curve", "D", "a.pub", says="there is no curve 'D'")
        for content in (b"", b"\n", b"x" * 100_000, bytes(33), b"00" * 33):
            self.refused("inspect", code=1, stdin=content,
                         says="is not a key, certificate, signature or message in a known format")


class LargeFiles(ProgramTest):
    def test_labels_are_bounded(self):
        for size in (64, 65, 1000):
            label = b"L" * size
            self.write("labelled", b"-----BEGIN " + label + b"-----\nAAAA\n-----END " + label + b"-----\n")
            done = self.run_vrx("inspect", "labelled")
            self.assertEqual((done.code, label in done.out), (0 if size == 64 else 1, size == 64), done.err)

    def test_reading_a_large_file_takes_linear_time(self):
        """Two megabytes of each input for which a careless parser would need quadratic time."""
        label = b"-----BEGIN " + b"A" * 1_000_000 + b"-----\n"
        ends = b"-----END PRIVATE KEY-----\n"
        for content in (label + b"\n" * 1_000_000, label + b"AAAA\n" * 200_000, b"-----BEGIN " * 190_000,
                        b"-----BEGIN X-----\n" + b"-----END Y-----\n" * 130_000,
                        b"-----BEGIN PRIVATE KEY-----\n" + b"A\n" * 1_000_000 + ends,
                        b"ab" * 1_000_000, b"\x30\x80" * 1_000_000):
            self.write("large", content)
            before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
            done = self.run_vrx("inspect", "large")
            taken = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before
            self.assertEqual(done.code, 1, done.err)
            self.assertLess(taken, 10 if SANITIZED else 1)

    def test_a_certificate_with_very_many_extensions_takes_linear_time(self):
        def element(tag, content):
            return bytes([tag, 0x83]) + len(content).to_bytes(3, "big") + content

        head = bytes.fromhex(x509.to_be_signed(x509.element("30", "300d06092a864886f70d0101010500", "030400300000")))
        head = head[2 + (head[1] & 0x7f if head[1] >= 0x80 else 0):]  # the fields, without tag and length
        numbers = (bytes([0x80 | i >> 14, 0x80 | i >> 7 & 127, i & 127]) for i in range(1 << 14, 150_000))
        extensions = b"".join(bytes.fromhex("300a06042a") + n + bytes.fromhex("04020500") for n in numbers)
        signed = element(0x30, head + element(0xa3, element(0x30, extensions)))
        signature = bytes.fromhex(x509.GOST_SIGNATURE + x509.element("03", "00", "00" * 64))
        self.write("large", element(0x30, signed + signature))
        before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
        out = self.vrx("inspect", "large")
        taken = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before
        self.assertIn(b"a certificate for a key of RSA", out)
        self.assertLess(taken, 20 if SANITIZED else 2)


class Documents(InspectTest):
    def describe(self, content, code=0, name="file"):
        self.write(name, content, 0o600)
        return self.facts(name, code=code)

    def test_messages(self):
        for name, what in (("rfc4490-9.1-signed.der", "a signed message"),
                           ("bc-rand-keytrans.der", "an encrypted message"),
                           ("rfc4490-9.2-keyagree.der", "an encrypted message")):
            octets = published(name)
            for content in (octets, base64.encodebytes(octets), self.pem("CMS", octets), self.pem("PKCS7", octets),
                            b"Content-Type: application/pkcs7-mime\nContent-Transfer-Encoding: base64\n\n"
                            + base64.encodebytes(octets)):
                self.assertTrue(self.describe(content)[0].endswith(what))
        self.assertEqual(self.describe(published("rfc4490-9.1-signed.der"))[1]["next"], "vrx cms verify --ca CA 'file'")
        damaged = published("rfc4490-9.1-signed.der")[:-1]
        self.assertTrue(self.describe(damaged, code=1)[0].endswith("a message, but damaged"))

    def test_requests(self):
        for name, curve in (("bc-gost3410ec-b.csr.der", "B"), ("bc-gost3410ec-c.csr.der", "C")):
            octets = published(name)
            for content in (octets, self.pem("CERTIFICATE REQUEST", octets)):
                what, facts = self.describe(content)
                self.assertTrue(what.endswith("a request for a certificate for a key of GOST R 34.10-2001"), what)
                self.assertTrue(facts["curve"].startswith(curve + " "), facts)
                self.assertTrue(facts["signature"].endswith(", valid"), facts)
            self.assertTrue(
                self.describe(octets[:-1] + bytes([octets[-1] ^ 1]))[1]["signature"].endswith(", NOT valid"))

    def test_key_stores(self):
        what, facts = self.describe(published("bc-gostpfxfoo123.p12"))
        self.assertTrue(what.endswith("a key store: private keys and certificates, protected with a password"), what)
        self.assertEqual(facts["mac"], "GOST R 34.11-94, iterated 2048 times")
        self.assertIn("openssl pkcs12", facts["next"])

    def test_revocation_lists(self):
        name = x509.name((x509.COMMON_NAME, x509.text("0c", "root")))
        entry = x509.element("30", "020105", x509.time("210101000000Z"))
        signed = x509.element("30", "020101", x509.GOST_SIGNATURE, name, x509.time("200102000000Z"),
                              x509.time("210101000000Z"), x509.element("30", entry))
        octets = x509.certificate(signed)
        for content in (octets, self.pem("X509 CRL", octets)):
            what, facts = self.describe(content)
            self.assertTrue(what.endswith("a revocation list, for --crl"), what)
            self.assertEqual((facts["issuer"], facts["revoked"]), ("CN=root", "1 certificates"))
            self.assertEqual(facts["valid"], "2020-01-02 00:00:00 to 2021-01-01 00:00:00 UTC")

    def test_files_of_openssl_enc(self):
        what, facts = self.describe(b"Salted__" + bytes(range(8)) + b"ciphertext")
        self.assertTrue(what.endswith("a file that 'openssl enc' encrypted with a password"), what)
        self.assertEqual(facts["salt"], "0001020304050607")
        self.assertIn("10 bytes of ciphertext", facts["form"])
        self.assertIn("openssl enc -d", facts["next"])

    def test_encrypted_keys(self):
        what, _ = self.describe(published("gnutls-key-gost01-2-enc.p8e.der"))
        self.assertIn("a private key or key of the cipher, encrypted with a password", what)


if __name__ == "__main__":
    main()
