#pragma once

// The maker's addresses and name as the About page shows them: settings of the build,
// which a packager may override (-DPARCELO_WEBSITE_URL=\"...\" and so on).

#ifndef PARCELO_WEBSITE_URL
#define PARCELO_WEBSITE_URL "https://parcelo.app"
#endif
#ifndef PARCELO_WEBSITE_LABEL
#define PARCELO_WEBSITE_LABEL "parcelo.app"
#endif
#ifndef PARCELO_TERMS_URL
#define PARCELO_TERMS_URL "https://parcelo.app/terms"
#endif
#ifndef PARCELO_PRIVACY_URL
#define PARCELO_PRIVACY_URL "https://parcelo.app/privacy"
#endif
#ifndef PARCELO_COMPANY_NAME
#define PARCELO_COMPANY_NAME "Parcelo"
#endif
