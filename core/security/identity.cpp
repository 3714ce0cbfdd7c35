/*
 * Creates the device's key pair and self-signed certificate with OpenSSL, converts between PEM
 * text and bare base64 bodies, and checks that the parts of a stored identity fit together.
 * Generation runs from the RSA key through the certificate to DER, whose base64 and SHA-1 become
 * the stored fields. OpenSSL objects sit in owning pointers, so they are released when a later
 * step throws. Generation errors leave through one function that throws IdentityError, while the
 * check of stored parts returns its finding as text.
 */
#include "core/security/identity.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QStringList>
#include <memory>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace parcelo {

namespace {

constexpr qsizetype kPemLineLength = 64;
constexpr unsigned long kRsaPublicExponent = 65537;
constexpr int kRsaPrimes = 2;
constexpr long kCertificateSerial = 1;

// Turns an OpenSSL free function into a deleter type, so the owning pointers need no function
// pointer at run time.
template <auto Free> struct Deleter
{
    template <typename T> void operator()(T *p) const { Free(p); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX_free>>;
using BignumPtr = std::unique_ptr<BIGNUM, Deleter<BN_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using X509NamePtr = std::unique_ptr<X509_NAME, Deleter<X509_NAME_free>>;

[[noreturn]] void fail(const char *step)
{
    std::string message = std::string("Creating the device identity failed: ") + step;
    // This takes the oldest queued error, usually the one nearest the cause. The rest are cleared
    // below so that a later OpenSSL call on this thread is not blamed for them.
    if (const unsigned long code = ERR_get_error()) {
        char reason[256] = {};
        ERR_error_string_n(code, reason, sizeof reason);
        message += std::string(" (") + reason + ')';
    }
    ERR_clear_error();
    throw IdentityError(message);
}

PkeyPtr generateRsaKey()
{
    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    BignumPtr exponent(BN_new());
    if (!ctx || !exponent || !BN_set_word(exponent.get(), kRsaPublicExponent))
        fail("RSA context");
    // These calls report failure as zero or a negative number, so a plain negation would miss some
    // failures. The set1 call copies the exponent, which stays owned here.
    if (EVP_PKEY_keygen_init(ctx.get()) <= 0
        || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), kRsaKeyBits) <= 0
        || EVP_PKEY_CTX_set_rsa_keygen_primes(ctx.get(), kRsaPrimes) <= 0
        || EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), exponent.get()) <= 0) {
        fail("RSA parameters");
    }
    // Starting from null makes OpenSSL allocate the key, which the returned pointer then owns.
    EVP_PKEY *key = nullptr;
    if (EVP_PKEY_generate(ctx.get(), &key) <= 0)
        fail("RSA key generation");
    return PkeyPtr(key);
}

// Subject and issuer: CN, O, OU, L, ST, C in this order, each its own RDN; all but CN
// are empty. The string types are set directly because the library's table would
// refuse an empty country code.
X509NamePtr identitySubject()
{
    struct Attribute
    {
        const char *oid;
        int type;
        const char *value;
    };
    const Attribute attributes[] = {
        {"2.5.4.3", V_ASN1_UTF8STRING, kIdentityCommonName}, // CN
        {"2.5.4.10", V_ASN1_UTF8STRING, ""}, // O
        {"2.5.4.11", V_ASN1_UTF8STRING, ""}, // OU
        {"2.5.4.7", V_ASN1_UTF8STRING, ""}, // L
        {"2.5.4.8", V_ASN1_UTF8STRING, ""}, // ST
        {"2.5.4.6", V_ASN1_PRINTABLESTRING, ""}, // C
    };
    X509NamePtr name(X509_NAME_new());
    if (!name)
        fail("subject");
    for (const Attribute &attribute : attributes) {
        ASN1_OBJECT *object = OBJ_txt2obj(attribute.oid, 1);
        // Location -1 appends the entry and set 0 gives it an RDN of its own, which keeps the
        // array's order in the encoded name.
        const int added = object
            && X509_NAME_add_entry_by_OBJ(name.get(), object, attribute.type,
                reinterpret_cast<const unsigned char *>(attribute.value),
                int(qstrlen(attribute.value)), -1, 0);
        // The entry holds its own copy of the object, so this one is freed on both outcomes, and
        // before fail can throw. Freeing null does nothing.
        ASN1_OBJECT_free(object);
        if (!added)
            fail("subject");
    }
    return name;
}

X509Ptr selfSignedCertificate(EVP_PKEY *key)
{
    X509Ptr certificate(X509_new());
    const X509NamePtr subject = identitySubject();
    // The fields must be complete before signing, because the signature covers them. Setting the
    // public key does not take over the caller's key, which is still needed to sign.
    if (!certificate || !X509_set_version(certificate.get(), X509_VERSION_3)
        || !ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), kCertificateSerial)
        || !X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0)
        || !X509_time_adj_ex(
            X509_getm_notAfter(certificate.get()), kCertificateValidityDays, 0, nullptr)
        || !X509_set_subject_name(certificate.get(), subject.get())
        || !X509_set_issuer_name(certificate.get(), subject.get())
        || !X509_set_pubkey(certificate.get(), key)) {
        fail("certificate fields");
    }
    // X509_sign returns the signature's length, so success is any positive number, not just 1.
    if (X509_sign(certificate.get(), key, EVP_sha256()) <= 0)
        fail("certificate signature");
    return certificate;
}

// Encodes in two passes: given a null output, the i2d functions only report the length, then they
// write into a buffer of that size. The second call moves the pointer it is given past the written
// bytes, hence the separate variable.
template <typename T, typename Encode> QByteArray derOf(T *object, Encode encode)
{
    const int length = encode(object, nullptr);
    if (length <= 0)
        fail("DER encoding");
    QByteArray der(length, Qt::Uninitialized);
    auto *out = reinterpret_cast<unsigned char *>(der.data());
    if (encode(object, &out) != length)
        fail("DER encoding");
    return der;
}

QString sha1Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

// Gives nothing for text with invalid base64 characters, and also for empty text, which would
// otherwise decode successfully to no bytes.
std::optional<QByteArray> strictBase64(const QString &text)
{
    auto decoded
        = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return *decoded;
}

// Cuts the body into lines of 64 characters: 130 characters give lines of 64, 64 and 2. lineJoin
// goes only between body lines; the breaks next to the armour lines stay a bare newline.
QString pem(const QString &label, const QString &body, QStringView lineJoin)
{
    QStringList lines;
    for (qsizetype at = 0; at < body.size(); at += kPemLineLength)
        lines << body.mid(at, kPemLineLength);
    return u"-----BEGIN " + label + u"-----\n" + lines.join(lineJoin) + u"\n-----END " + label
        + u"-----";
}

} // namespace

StoredSecurityContext generateSecurityContext()
{
    const PkeyPtr key = generateRsaKey();
    const X509Ptr certificate = selfSignedCertificate(key.get());
    // i2d_PrivateKey writes an RSA key in its type-specific form: PKCS#1 RSAPrivateKey.
    const QByteArray keyDer
        = derOf(key.get(), [](EVP_PKEY *k, unsigned char **out) { return i2d_PrivateKey(k, out); });
    const QByteArray certificateDer
        = derOf(certificate.get(), [](X509 *c, unsigned char **out) { return i2d_X509(c, out); });
    // The hash covers the DER bytes, not their base64 text; identityProblem recomputes it the same
    // way.
    return StoredSecurityContext {
        .privateKey = QString::fromLatin1(keyDer.toBase64()),
        .certificate = QString::fromLatin1(certificateDer.toBase64()),
        .certificateHash = sha1Hex(certificateDer),
    };
}

QString pemBody(const QString &pem)
{
    QString text = pem;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString body;
    // The pieces are views into text, so text must stay alive and unchanged while the loop runs.
    for (const QStringView line : QStringView(text).split(u'\n')) {
        if (!line.isEmpty() && !line.startsWith(u"-----"))
            body += line;
    }
    return body;
}

QString certificateFingerprint(const QString &certificatePem)
{
    return sha1Hex(QByteArray::fromBase64(pemBody(certificatePem).toLatin1()));
}

QString certificatePem(const QString &certificateBody)
{
    return pem(QStringLiteral("CERTIFICATE"), certificateBody, u"\r\n");
}

QString privateKeyPem(const QString &privateKeyBody)
{
    return pem(QStringLiteral("RSA PRIVATE KEY"), privateKeyBody, u"\n");
}

std::optional<QString> identityProblem(const StoredSecurityContext &context)
{
    const auto certificateDer = strictBase64(context.certificate);
    if (!certificateDer)
        return QStringLiteral("the certificate is not base64");
    // The comparison is exact and sha1Hex writes lower case, so a stored hash in upper case is
    // reported as a mismatch.
    if (sha1Hex(*certificateDer) != context.certificateHash)
        return QStringLiteral("the fingerprint is not the certificate's SHA-1");
    const auto keyDer = strictBase64(context.privateKey);
    if (!keyDer)
        return QStringLiteral("the private key is not base64");

    // The d2i functions advance the pointer they read from, so they get a separate variable for
    // each part.
    const auto *certificateIn
        = reinterpret_cast<const unsigned char *>(certificateDer->constData());
    X509Ptr certificate(d2i_X509(nullptr, &certificateIn, certificateDer->size()));
    const auto *keyIn = reinterpret_cast<const unsigned char *>(keyDer->constData());
    PkeyPtr key(d2i_PrivateKey(EVP_PKEY_RSA, nullptr, &keyIn, keyDer->size()));
    std::optional<QString> problem;
    if (!certificate)
        problem = QStringLiteral("the certificate does not decode");
    else if (!key)
        problem = QStringLiteral("the private key does not decode as PKCS#1 RSA");
    else if (X509_check_private_key(certificate.get(), key.get()) != 1)
        problem = QStringLiteral("the private key does not belong to the certificate");
    // Failed decoding leaves entries in OpenSSL's per-thread error queue, where a later TLS
    // operation could take them for its own.
    ERR_clear_error();
    return problem;
}

} // namespace parcelo
