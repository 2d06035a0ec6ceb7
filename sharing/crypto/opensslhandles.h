// SPDX-License-Identifier: MIT
#pragma once

// Owning handles of OpenSSL objects: each frees its object with OpenSSL's own free function
// when it goes out of scope. Used only inside the crypto library's sources.

#include <memory>
#include <openssl/evp.h>

namespace qvn {

struct EvpPkeyFree
{
    void operator()(EVP_PKEY *key) const noexcept { EVP_PKEY_free(key); }
};
struct EvpPkeyCtxFree
{
    void operator()(EVP_PKEY_CTX *ctx) const noexcept { EVP_PKEY_CTX_free(ctx); }
};
struct EvpMdCtxFree
{
    void operator()(EVP_MD_CTX *ctx) const noexcept { EVP_MD_CTX_free(ctx); }
};

using PkeyPtr = std::unique_ptr<EVP_PKEY, EvpPkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, EvpPkeyCtxFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, EvpMdCtxFree>;

} // namespace qvn
