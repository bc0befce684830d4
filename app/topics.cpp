#include "topics.hpp"

namespace vrx::app {
namespace {

constexpr Topic all[] = {
    {"start", "what you have, and which command to use",
     R"(Start

What do you have?

a file, and you do not know what it is
    vrx inspect FILE
a signature: .sig, 64 bytes, 128 hexadecimal digits, or base64 of 64 bytes
    vrx verify --key KEY.pub --signature FILE.sig FILE
a signature and a certificate: .crt, .cer
    vrx verify --cert CERT --ca CA --signature FILE.sig FILE
a private key: PKCS #8, BEGIN PRIVATE KEY
    vrx pubkey KEY.pem
    vrx sign --key KEY.pem FILE
an encrypted private key: BEGIN ENCRYPTED PRIVATE KEY
    vrx pubkey KEY.pem
    vrx sign --key KEY.pem FILE
a signed message: .p7s, .p7m, S/MIME
    vrx cms verify --ca CA MESSAGE
    vrx cms verify --ca CA --content FILE MESSAGE
    vrx cms show MESSAGE
an encrypted message: .p7m, S/MIME
    not supported; use openssl cms -decrypt -engine gost
a key store: .p12, .pfx
    not supported; use openssl pkcs12 -engine gost, then a PEM file
a file that begins with Salted__
    not supported; use openssl enc -d -engine gost
ciphertext of openssl enc -K, and its key
    vrx decrypt
a list of digests
    vrx hash --check LIST
    vrx sha1 --check LIST
a list of MACs, and the key
    vrx mac --key KEY --check LIST
    vrx hmac --key KEY --check LIST
a password, a salt and an iteration count
    vrx derive --kdf pbkdf2
    vrx derive --kdf pba
a public key of a peer, and your private key
    vrx agree --key KEY.pem --peer PEER.pub
a service to write in C
    vrx.h; man libvrx; /usr/share/doc/libvrx-dev/examples/service
a service to write in C++ or Python
    vrx.hpp, the Python module vrx; /usr/share/doc/libvrx-dev/examples/service
keys or data of GOST R 34.10-2012, 34.11-2012, 34.12-2015
    not supported; use libgcrypt or OpenSSL's GOST engine
)"},
    {"keys", "the kinds of keys, and the commands for each",
     R"(Keys

A key of the cipher GOST 28147-89 is 32 bytes. 'vrx keygen' makes a random key.
'vrx derive' derives a key from a password, 'vrx agree' derives a key that two
people share, and 'vrx diversify' derives a key from another key. The file holds
the 32 bytes, or 64 hexadecimal digits. 'vrx encrypt', 'vrx decrypt' and 'vrx
mac' use such a key.

A key of 'vrx hmac' is a file of any length. Every byte of the file is part of
the key, even a newline. With --hex-key the file holds hexadecimal digits.

A key pair of GOST R 34.10-2001 is a private key, a number below the order of a
curve, and its public key, a point of the curve. 'vrx keypair' makes the private
key, and 'vrx pubkey' computes the public key. Anyone who has your private key
can sign as you. The public key is for everyone. 'vrx sign' and 'vrx agree' take
the private key. 'vrx verify' and 'vrx agree --peer' take the other person's
public key; 'vrx verify --cert' takes it from an X.509 certificate.

Every command that makes a key writes it to a new file that only its owner can
read. It never overwrites a file. Use one key for encryption and another key for
MACs.

  vrx help formats       how key files look
  vrx help secrets       how the program protects keys
  vrx inspect FILE       what a file is
)"},
    {"formats", "the files that the program reads and writes",
     R"(Formats

Key of the cipher     32 bytes, or 64 hexadecimal digits with an optional
                      newline.
Encrypted key         EncryptedPrivateKeyInfo, in PEM (-----BEGIN ENCRYPTED
                      PRIVATE KEY-----) or DER: PBES2 with PBKDF2, HMAC GOST R
                      34.11-94 and GOST 28147-89 in CFB mode. It holds a
                      private key or a key of the cipher.
Private key           PKCS #8 with the identifiers of RFC 4491, in PEM
                      (-----BEGIN PRIVATE KEY-----) or DER; or, with --format
                      raw, 32 octets, least significant first.
Public key            SubjectPublicKeyInfo (RFC 4491), in PEM (-----BEGIN PUBLIC
                      KEY-----) or DER; or, with --format raw, 64 octets: x and
                      then y, each least significant first.
Certificate           X.509 (RFC 4491), in PEM or DER.
Signature             64 octets: s and then r, each most significant first; or
                      the same as 128 hexadecimal digits, or as base64.
Signed message        SignedData (RFC 5652, RFC 4490) in DER, BER, PEM, base64
                      or S/MIME, with its content or detached from it.
Encrypted file        8 bytes of IV, then the ciphertext, as long as the data.
                      With --iv, and in mode ss, the ciphertext alone. There is
                      no header and no padding.
S-boxes (--table)     64 bytes, or 128 hexadecimal digits; 'vrx params --json'
                      prints the digits of all built-in S-boxes.
Lists of digests      lines as sha256sum and sha1sum write them, or with --tag
                      as BSD programs do.

The program detects PEM and DER, and the forms of cipher keys, S-boxes and
signatures. 'vrx inspect FILE' says what a file is.
)"},
    {"parameters", "parameter sets, curves, modes and S-boxes, and which to use",
     R"(Parameters

The standards do not specify the S-boxes of cipher and hash, the mode of the
cipher, and the curve. Named sets (RFC 4357) specify them. Both sides must use
the same sets. 'vrx params' lists all sets.

You can name a set by its short name (A), its full name
(id-Gost28147-89-CryptoPro-A-ParamSet), that name without the common parts
(CryptoPro-A), or its object identifier (1.2.643.2.2.31.1). Upper and lower case
are the same.

--params SET   of the cipher: S-boxes, mode and key meshing. The default is
               CryptoPro-A: CFB with key meshing. --mode, --mesh, --no-mesh and
               --table override parts of it.
--set SET      of the hash GOST R 34.11-94: cryptopro or test. The default is
               cryptopro, or what a certificate names.
--curve CURVE  of GOST R 34.10-2001: A, B, C, XchA, XchB; Test is for tests. Key
               files name their curve, raw keys do not.

Modes, each with its common name:

  ss    ecb    each block alone: for keys, not for text; whole blocks of 8 bytes
  gamm  ctr    counter mode of GOST 28147-89; any length
  gfb   cfb    cipher feedback; any length
  cbc   cbc    block chaining; whole blocks of 8 bytes
        imit   the MAC of the cipher: 'vrx mac'

The sets test and Test are for tests only.

WARNING: RFC 4357 does not define the S-boxes of Oscar-1-1, Oscar-1-0, RIC-1,
Simple-C and Simple-D. Data that other programs mark with these identifiers may
need other S-boxes: give them with --table.
)"},
    {"byte-orders", "the order of the bytes of numbers, here and elsewhere",
     R"(Byte orders

GOST standards print numbers, programs exchange bytes, and their orders differ.
This program uses these:

  digest              least significant byte of the number first. RFC 5831 and
                      gostsum print the last byte first, as 'vrx hash
                      --reverse' does.
  key of the cipher   bytes 0 to 3 are the word K0, least significant byte
                      first.
  private key         least significant byte first, also in PKCS #8; an INTEGER
                      there is most significant byte first.
  public key          x, then y, each least significant byte first.
  signature           s, then r, each MOST significant byte first, as in RFC
                      4490 and RFC 4491. Some other programs store r first.
  digest to be signed the first byte is the least significant of the number.
  UKM (--ukm)         least significant byte first.

The package libvrx-dev has a page that compares all of them with the standards
and with other programs: /usr/share/doc/libvrx-dev/docs/interop.md.
)"},
    {"exit-codes", "what the exit codes mean",
     R"(Exit codes

  0  done. For 'vrx verify', 'vrx cms verify' and --check: everything is valid.
  1  a check failed: a signature is not valid, a digest or MAC of a list
     differs, a line of a list is malformed, a list has nothing to check, or
     a file that 'vrx inspect' reads is damaged or unknown.
  2  wrong use, or a file that cannot be read or written. One sentence on
     standard error says what is wrong, with which file, and what to do. No file
     is left half-written: an existing file keeps its old contents.

A signal ends the program with the code that shells show as 128 plus its number
(130 for Ctrl-C). Warnings do not change the code.
)"},
    {"secrets", "how keys and passwords are protected, and the limits of that",
     R"(Secrets

  - Keys and passwords are never arguments, because every user of the system can
    see arguments. They are never in the environment either.
  - The memory for secrets is hidden from the kernel or locked, so that it is
    not swapped out. If the limits do not allow this (ulimit -l), the program
    prints a warning. This memory lies between inaccessible pages, and the
    program wipes it at the end.
  - Before a command reads a file, it gives up all access that it does not need,
    if the kernel has Landlock and seccomp: it can read only the files on the
    command line, write only to the folder of the output, and can neither use
    the network nor start programs. With --check it can read all files, because
    lists name further files.
  - After the first secret is read, the process leaves no core dump, and no
    debugger of the same user can attach to it.
  - Only the owner can read files of new secrets. The program never overwrites
    such a file. If other users can access a key file, the program prints a
    warning.
  - Random bytes come from the operating system.
  - Signing, making keys and agreeing on them are constant-time on the built-in
)"
#ifndef VRX_CONSTANT_TIME
     R"(    curves, except for the hash of an agreed key. The tests show this for
    release builds with g++ and with clang++. Encryption, MACs and hashes use
    table look-ups on many CPUs, which the cache can reveal.
)"
#else
     R"(    curves. So are encryption, MACs and hashes in this program, which was built
    with VRX_CONSTANT_TIME. The tests show this for builds with g++ and with
    clang++.
)"
#endif
     R"(  - The library erases its working memory and registers after each operation
    with a secret. The tests show this for release builds with both compilers.

  - With --password, 'vrx keypair' and 'vrx keygen' encrypt the key file. The
    password is hashed 600000 times, as OWASP advised in 2023 for PBKDF2 with a
    256-bit hash. PBKDF2 needs little memory, so attackers can test many
    passwords in parallel: use a long random password.

What the program cannot do: without --password a key file is not encrypted, so
anyone who can read your disk has your keys; root can read them while they are
in use. An encrypted key file has no MAC: the program notices a wrong password
by the structure of the result. Encryption does not detect changes: keep a
MAC of the ciphertext, under a second key.

The cipher has blocks of only 64 bits. Near 32 GiB under one key, equal
ciphertext blocks become likely, and they reveal relations between plaintexts.
Without key meshing, encrypt at most a few gigabytes with one key. With key
meshing, encrypt at most a few million messages with one key, because key
meshing gives every message the same sequence of keys.
)"},
    {"terminals", "colours, progress, languages, and the environment",
     R"(Terminals

Messages are English and ASCII in every locale. File names are printed byte by
byte, and names in certificates in UTF-8. Characters that could deceive the
reader, such as control characters and changes of direction, are escaped. The
program never prints colours, whatever NO_COLOR says.

If a command takes longer than a second and standard error is a terminal, a line
there shows the progress. The program clears this line at the end, and never
writes it to files or pipes. The program asks for passwords on the terminal
itself, which then does not show what you type.

The program reads no configuration file and no environment variable.
)"},
};

}  // namespace

std::span<const Topic> topics() { return all; }

}  // namespace vrx::app
