#include "topics.hpp"

namespace vrx::app {
namespace {

constexpr Topic all[] = {
    {"keys", "the kinds of keys, and which command makes and takes which",
     R"(Keys

A key of the cipher GOST 28147-89 is 32 bytes. 'vrx keygen' makes one of random
bytes, 'vrx derive' one from a password, 'vrx agree' one that two people share,
'vrx diversify' one from another. The file holds the 32 bytes, or 64 hexadecimal
digits. 'vrx encrypt', 'decrypt' and 'mac' take it.

A key of 'vrx hmac' is a file of any length: every byte counts, a line end too.
With --hex-key the file holds hexadecimal digits.

A key pair of GOST R 34.10-2001 is a private key, a number below the order of a
curve, and the public key that belongs to it, a point of the curve.
'vrx keypair' makes the private key, 'vrx pubkey' the public key of it. Whoever
has your private key can sign as you; the public key is for everybody. 'vrx
sign' and 'vrx agree' take the private key; 'vrx verify' and 'vrx agree --peer'
take the public key of the other, 'vrx verify --cert' takes it out of an X.509
certificate.

Every command that makes a key writes it to a new file that only its owner can
read, and never overwrites one. Use a key for one purpose: one for encryption,
another for MACs.

  vrx help formats       how key files look
  vrx help secrets       what the program does to keep them secret
  vrx inspect FILE       what a file is
)"},
    {"formats", "the files that the program reads and writes",
     R"(Formats

Key of the cipher     32 bytes, or 64 hexadecimal digits with an optional line
                      end.
Private key           PKCS #8 with the identifiers of RFC 4491, in PEM
                      (-----BEGIN PRIVATE KEY-----) or DER; or, with --format
                      raw, 32 octets, least significant first.
Public key            SubjectPublicKeyInfo (RFC 4491), in PEM (-----BEGIN PUBLIC
                      KEY-----) or DER; or, with --format raw, 64 octets: x and
                      then y, each least significant first.
Certificate           X.509 (RFC 4491), in PEM or DER.
Signature             64 octets: s and then r, each most significant first; or
                      the same as 128 hexadecimal digits, or as base64.
Encrypted file        8 bytes of IV, then the ciphertext, as long as the data.
                      With --iv, and in mode ss, the ciphertext alone. There is
                      no header and no padding.
S-boxes (--table)     64 bytes, or 128 hexadecimal digits; 'vrx params --json'
                      prints the digits of all built-in ones.
Lists of digests      lines as sha256sum and sha1sum write them, or with --tag
                      as BSD programs do.

PEM and DER are told apart when a file is read, and so are the forms of keys of
the cipher, S-boxes and signatures. 'vrx inspect FILE' says which of these a
file is.
)"},
    {"parameters", "parameter sets, curves, modes and S-boxes, and which to take",
     R"(Parameters

The standards leave some choices open: the S-boxes of cipher and hash, the
cipher's mode, the curve. Named sets (RFC 4357) fix them, and both sides have to
take the same. 'vrx params' lists them all.

A set goes by its short name (A), its full name
(id-Gost28147-89-CryptoPro-A-ParamSet), that name without what all share
(CryptoPro-A), or its object identifier (1.2.643.2.2.31.1); capital and small
letters are the same.

--params SET   of the cipher: S-boxes, mode and key meshing. Without it
               CryptoPro-A: mode gfb with key meshing. --mode, --mesh, --no-mesh
               and --table replace parts of it.
--set SET      of the hash GOST R 34.11-94: cryptopro or test. Without it
               cryptopro, or what a certificate names.
--curve CURVE  of GOST R 34.10-2001: A, B, C, XchA, XchB; Test is for tests. Key
               files name their curve, raw keys do not.

Modes: ss (codebook; for keys rather than texts), gamm (counter), gfb (cipher
feedback), cbc (block chaining). ss and cbc take data of a multiple of 8 bytes
only.

The sets test and Test are examples of the standards, for tests alone.
)"},
    {"byte-orders", "in which order numbers are written, and how others do",
     R"(Byte orders

GOST standards print numbers, programs exchange bytes, and both disagree among
themselves. Here

  digest              the least significant byte of the number first. RFC 5831
                      and gostsum print the last byte first: 'vrx hash
                      --reverse' does.
  key of the cipher   byte 0 to 3 are the word K0, least significant byte first.
  private key         least significant byte first (in PKCS #8 too; an INTEGER
                      there is most significant first).
  public key          x, then y, each least significant byte first.
  signature           s, then r, each MOST significant byte first, as in RFC
                      4490 and RFC 4491. Others store r first.
  digest to be signed the first byte is the least significant of the number.
  UKM (--ukm)         least significant byte first.

docs/interop.md in the source tree compares all of them with the standards and
with other programs.
)"},
    {"exit-codes", "what the exit code says",
     R"(Exit codes

  0  done. For 'vrx verify', and for --check: everything is as it should be.
  1  a check failed: a signature is not valid, a digest or MAC of a list
     differs, a line of a list is not understood or a list checks nothing, a
     file that 'vrx inspect' looks at is damaged or unknown.
  2  wrong use, or a file that cannot be read or written. One sentence on
     standard error says what is wrong, with which file, and what to do. No file
     is left half-written: one that was there before is still there.

A signal ends the program with the code that shells show as 128 and its number
(130 for Ctrl-C). Warnings do not change the code.
)"},
    {"secrets", "how keys and passwords are kept, and what that cannot do",
     R"(Secrets

  - Keys and passwords are never arguments, since every user of the system can
    see those, and never in the environment.
  - Their memory is kept out of the swap where the limits allow it (ulimit -l),
    and is wiped in the end.
  - From the first secret on the process leaves no core dump, and no debugger of
    the same user can look into it.
  - Files of new secrets can be read by their owner alone, and none is ever
    overwritten. A key file that others have access to draws a warning.
  - Random bytes come from the operating system.
  - Signing, making keys and agreeing on them take the same steps whatever the
    key is.

What no program can do: a key file is not encrypted, so whoever reads your disk
or is root has your keys. The cipher alone does not show whether somebody
changed the data: keep a MAC of the ciphertext, under a key of its own. The
block of this cipher is 64 bits: do not encrypt more than a few gigabytes under
one key without key meshing.
)"},
    {"terminals", "colours, progress, languages, and the environment",
     R"(Terminals

Messages are English and in plain letters, in every locale; file names are
printed as they are, byte by byte, and names of certificates in UTF-8. There are
no colours, whatever NO_COLOR says.

When a command takes longer than a second and standard error is a terminal, a
line there shows the progress; it is cleared in the end. Nothing of it goes into
files and pipes. Passwords are asked for on the terminal itself, which then does
not show what is typed.

The program reads no configuration file and no environment variable.
)"},
};

}  // namespace

std::span<const Topic> topics() { return all; }

}  // namespace vrx::app
