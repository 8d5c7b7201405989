/* Resource ids of the res test module (testres.dll). */
#ifndef TESTS_FOUNDATION_TESTRES_H
#define TESTS_FOUNDATION_TESTRES_H

#define IDS_TEST_PLAIN          1
#define IDS_TEST_JAPANESE       2
#define IDS_TEST_LONG           3
#define IDS_TEST_MISSING        4
#define IDS_TEST_TEXT_ONLY      10  /* 11 does not exist */
#define IDS_TEST_ERROR          20
#define IDS_TEST_ERROR_CAPTION  21
#define IDB_TEST_GREY           100
#define IDB_TEST_MISSING        101

#endif
