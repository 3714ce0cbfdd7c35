#include "core/security/identity.h"
#include "core/security/passwordhash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDateTime>
#include <QSslCertificate>
#include <QSslKey>
#include <gtest/gtest.h>
#include <memory>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

using namespace parcelo;

namespace {

// Key generation is slow; the tests share two identities.
const StoredSecurityContext &identityA()
{
    static const StoredSecurityContext context = generateSecurityContext();
    return context;
}

const StoredSecurityContext &identityB()
{
    static const StoredSecurityContext context = generateSecurityContext();
    return context;
}

struct X509Free
{
    void operator()(X509 *x) const { X509_free(x); }
};
struct PkeyFree
{
    void operator()(EVP_PKEY *k) const { EVP_PKEY_free(k); }
};

std::unique_ptr<X509, X509Free> parseCertificate(const QByteArray &der)
{
    const auto *in = reinterpret_cast<const unsigned char *>(der.constData());
    return std::unique_ptr<X509, X509Free>(d2i_X509(nullptr, &in, der.size()));
}

QString entryText(const X509_NAME_ENTRY *entry)
{
    const ASN1_STRING *data = X509_NAME_ENTRY_get_data(entry);
    return QString::fromUtf8(
        reinterpret_cast<const char *>(ASN1_STRING_get0_data(data)), ASN1_STRING_length(data));
}

} // namespace

TEST(Identity, GeneratedCertificateHasTheFixedShape)
{
    const StoredSecurityContext &id = identityA();
    const QByteArray der = QByteArray::fromBase64(id.certificate.toLatin1());
    auto certificate = parseCertificate(der);
    ASSERT_TRUE(certificate);

    EXPECT_EQ(X509_get_version(certificate.get()), X509_VERSION_3);
    EXPECT_EQ(ASN1_INTEGER_get(X509_get0_serialNumber(certificate.get())), 1);
    EXPECT_EQ(X509_get_signature_nid(certificate.get()), NID_sha256WithRSAEncryption);

    // Subject and issuer: CN, O, OU, L, ST, C in order, only CN holding a value.
    const X509_NAME *subject = X509_get_subject_name(certificate.get());
    EXPECT_EQ(X509_NAME_cmp(subject, X509_get_issuer_name(certificate.get())), 0);
    const int expectedNids[] = {NID_commonName, NID_organizationName, NID_organizationalUnitName,
        NID_localityName, NID_stateOrProvinceName, NID_countryName};
    ASSERT_EQ(X509_NAME_entry_count(subject), 6);
    for (int i = 0; i < 6; ++i) {
        const X509_NAME_ENTRY *entry = X509_NAME_get_entry(subject, i);
        EXPECT_EQ(OBJ_obj2nid(X509_NAME_ENTRY_get_object(entry)), expectedNids[i]) << i;
        EXPECT_EQ(entryText(entry), i == 0 ? QStringLiteral("Parcelo") : QString()) << i;
    }

    // 15330 days of validity from now.
    int days = 0, seconds = 0;
    ASSERT_TRUE(ASN1_TIME_diff(&days, &seconds, X509_get0_notBefore(certificate.get()),
        X509_get0_notAfter(certificate.get())));
    EXPECT_EQ(days, kCertificateValidityDays);
    EXPECT_EQ(seconds, 0);
    EXPECT_LE(X509_cmp_current_time(X509_get0_notBefore(certificate.get())), 0);

    // RSA 2048 with exponent 65537.
    EVP_PKEY *publicKey = X509_get0_pubkey(certificate.get());
    ASSERT_TRUE(publicKey);
    EXPECT_EQ(EVP_PKEY_get_base_id(publicKey), EVP_PKEY_RSA);
    EXPECT_EQ(EVP_PKEY_get_bits(publicKey), 2048);
    BIGNUM *exponent = nullptr;
    ASSERT_TRUE(EVP_PKEY_get_bn_param(publicKey, "e", &exponent));
    EXPECT_EQ(BN_get_word(exponent), 65537u);
    BN_free(exponent);

    EXPECT_EQ(X509_verify(certificate.get(), publicKey), 1); // self-signed

    // Fingerprint: lower-case hex SHA-1 of the DER.
    EXPECT_EQ(id.certificateHash,
        QString::fromLatin1(QCryptographicHash::hash(der, QCryptographicHash::Sha1).toHex()));
    EXPECT_EQ(id.certificateHash.size(), 40);
}

TEST(Identity, PrivateKeyIsPkcs1AndMatchesTheCertificate)
{
    const StoredSecurityContext &id = identityA();
    EXPECT_FALSE(id.privateKey.contains(u'\n'));
    EXPECT_FALSE(id.certificate.contains(u'\n'));
    const QByteArray der = QByteArray::fromBase64(id.privateKey.toLatin1());
    // PKCS#1 RSAPrivateKey: SEQUENCE { INTEGER version, INTEGER modulus, ... }. PKCS#8
    // would have an AlgorithmIdentifier SEQUENCE where the modulus stands.
    ASSERT_GT(der.size(), 8);
    EXPECT_EQ(quint8(der[0]), 0x30);
    EXPECT_EQ(quint8(der[4]), 0x02); // version
    EXPECT_EQ(quint8(der[7]), 0x02); // modulus, not an AlgorithmIdentifier

    EXPECT_EQ(identityProblem(id), std::nullopt);

    // The TLS stack reads the rebuilt PEM forms.
    const QSslCertificate certificate(certificatePem(id.certificate).toLatin1(), QSsl::Pem);
    const QSslKey key(privateKeyPem(id.privateKey).toLatin1(), QSsl::Rsa, QSsl::Pem);
    EXPECT_FALSE(certificate.isNull());
    EXPECT_FALSE(key.isNull());
    EXPECT_EQ(key.length(), 2048);
    EXPECT_EQ(certificate.subjectInfo(QSslCertificate::CommonName), QStringList {"Parcelo"});
}

TEST(Identity, TextFormNeverShowsThePrivateKey)
{
    const QString text = toString(identityA());
    EXPECT_TRUE(text.startsWith(u"StoredSecurityContext(privateKey: "));
    EXPECT_FALSE(text.contains(identityA().privateKey));
    EXPECT_TRUE(text.contains(identityA().certificateHash));
}

TEST(Identity, TwoInstallationsGetDifferentFingerprints)
{
    EXPECT_NE(identityA().certificateHash, identityB().certificateHash);
    EXPECT_NE(identityA().privateKey, identityB().privateKey);
}

TEST(Identity, InconsistentPartsAreDetected)
{
    const StoredSecurityContext &a = identityA();
    const StoredSecurityContext &b = identityB();
    struct Case
    {
        const char *name;
        StoredSecurityContext context;
    } cases[] = {
        {"key of another identity", {b.privateKey, a.certificate, a.certificateHash}},
        {"fingerprint of another certificate", {a.privateKey, a.certificate, b.certificateHash}},
        {"fingerprint in upper case", {a.privateKey, a.certificate, a.certificateHash.toUpper()}},
        {"certificate not base64", {a.privateKey, QStringLiteral("%%%"), a.certificateHash}},
        {"certificate bytes that are no certificate",
            {a.privateKey, QStringLiteral("AAAA"),
                QString::fromLatin1(
                    QCryptographicHash::hash(QByteArray(3, 0), QCryptographicHash::Sha1).toHex())}},
        {"key bytes that are no key", {QStringLiteral("AAAA"), a.certificate, a.certificateHash}},
        {"empty key", {QString(), a.certificate, a.certificateHash}},
    };
    for (const Case &c : cases)
        EXPECT_NE(identityProblem(c.context), std::nullopt) << c.name;
}

TEST(Identity, PemBodyDropsArmourAndLineBreaks)
{
    const struct
    {
        const char *name;
        QString pem;
        QString body;
    } cases[] = {
        {"CRLF", QStringLiteral("-----BEGIN X-----\r\nQUJD\r\nREVG\r\n-----END X-----"),
            QStringLiteral("QUJDREVG")},
        {"LF", QStringLiteral("-----BEGIN X-----\nQUJD\nREVG\n-----END X-----\n"),
            QStringLiteral("QUJDREVG")},
        {"no armour, empty lines", QStringLiteral("QUJD\n\n\nREVG\r\n"),
            QStringLiteral("QUJDREVG")},
        {"empty", QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pemBody(c.pem), c.body) << c.name;
}

TEST(Identity, PemLayoutsForTheTlsStack)
{
    const QString line64(64, u'A');
    // Certificate: lines joined by CRLF, LF after the begin line and before the end
    // line, nothing after the end line.
    EXPECT_EQ(certificatePem(line64 + line64),
        "-----BEGIN CERTIFICATE-----\n" + line64 + "\r\n" + line64 + "\n-----END CERTIFICATE-----");
    EXPECT_EQ(certificatePem(line64 + u'B'),
        "-----BEGIN CERTIFICATE-----\n" + line64 + "\r\nB\n-----END CERTIFICATE-----");
    EXPECT_EQ(privateKeyPem(line64 + u'B'),
        "-----BEGIN RSA PRIVATE KEY-----\n" + line64 + "\nB\n-----END RSA PRIVATE KEY-----");
    EXPECT_EQ(pemBody(certificatePem(identityA().certificate)), identityA().certificate);
    EXPECT_EQ(pemBody(privateKeyPem(identityA().privateKey)), identityA().privateKey);
}

TEST(Identity, FingerprintDoesNotDependOnThePemLayout)
{
    const QString body = identityA().certificate;
    QStringList lines76;
    for (qsizetype at = 0; at < body.size(); at += 76)
        lines76 << body.mid(at, 76);
    const QString pem76
        = "-----BEGIN CERTIFICATE-----\n" + lines76.join(u'\n') + "\n-----END CERTIFICATE-----\n";
    EXPECT_EQ(certificateFingerprint(pem76), identityA().certificateHash);
    EXPECT_EQ(certificateFingerprint(certificatePem(body)), identityA().certificateHash);
}

TEST(PasswordHash, Sha1OfUtf8InLowerCaseHex)
{
    const struct
    {
        QString text;
        const char *hash;
    } cases[] = {
        // FIPS 180 test vectors.
        {QStringLiteral("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {QStringLiteral("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        // UTF-8, not Latin-1 or UTF-16.
        {QString::fromUtf8("é"), "bf15be717ac1b080b4f1c456692825891ff5073d"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hashPassword(c.text), QLatin1String(c.hash)) << c.text.toStdString();
}
