# shellcheck shell=bash
# Sourced by the Windows tests that compare the Windows program's log with
# the Linux program's: a small database on the test server
# (scripts/fbserver.sh) with findings under most regional formats, named as
# the suites' databases are named.
#
# make_suite_database FOLDER ADDRESS PASSWORD
#   makes FOLDER/Data Åäö/tovek fil.fdb on the server at ADDRESS (127.0.0.1/PORT)
#   as SYSDBA with PASSWORD, and sets
#     suite_database       the name the programs attach with (ADDRESS:path)
#     suite_database_file  the file's path on this machine
#   On failure it shows isql's output and returns 1.
make_suite_database() {
  local folder=$1 address=$2 password=$3
  # Made under a plain name, then moved to one with spaces and å ä ö, as the
  # suites' databases have them: isql would send the name in the script's
  # character set, the programs send it as UTF-8.
  local plain=$folder/suite.fdb
  # Both are for the caller.
  # shellcheck disable=SC2034
  suite_database_file="$folder/Data Åäö/tovek fil.fdb"
  # shellcheck disable=SC2034
  suite_database=$address:$suite_database_file

  # Dialect 1 as the suite's databases: DATE holds a date and a time of day.
  # Keys of text with letters of Windows-1252 beyond Latin-1's (0x80 "€",
  # 0x96 "–", which an ISO8859_1 column holds as they are), a compound key, a table without a key, a table without a
  # date-time column, NULLs, midnight and single-digit days, months and hours.
  # The statements go in ISO8859_1, as the connection says.
  iconv -f UTF-8 -t ISO-8859-1 >"$folder/make.sql" <<SQL
SET SQL DIALECT 1;
CREATE DATABASE '$address:$plain' USER 'SYSDBA' PASSWORD '$password'
  PAGE_SIZE 8192 DEFAULT CHARACTER SET ISO8859_1;
CREATE TABLE KUND (NR INTEGER NOT NULL PRIMARY KEY, NAMN VARCHAR(40), REGDATUM DATE, ANDRAD DATE);
CREATE TABLE ORDERRAD (ORDERNO INTEGER NOT NULL, RAD VARCHAR(20) NOT NULL, LEVERANS DATE,
  PRIMARY KEY (ORDERNO, RAD));
CREATE TABLE LOGG (HANDELSE VARCHAR(40), TIDPUNKT DATE);
CREATE TABLE INSTALLNING (NAMN VARCHAR(20), VARDE INTEGER);
COMMIT;
INSERT INTO KUND VALUES (1, 'Åsa Öberg', '2014-06-05', '2014-06-05 13:45:07');
INSERT INTO KUND VALUES (2, 'Per', '2014-12-24', '2014-12-24 00:00:00');
INSERT INTO KUND VALUES (3, NULL, NULL, '2001-01-01 09:05:00');
INSERT INTO KUND VALUES (4, 'Lång', '1999-10-10', NULL);
INSERT INTO KUND VALUES (5, 'Sista', '2030-11-30 23:59:59', '2030-11-30 12:00:00');
INSERT INTO ORDERRAD VALUES (512, _ISO8859_1 x'80' || ' rad 1', '2020-02-02 02:02:02');
INSERT INTO ORDERRAD VALUES (512, _ISO8859_1 x'96' || ' rad 2', '2020-12-12 10:10:10');
INSERT INTO ORDERRAD VALUES (77, 'enkel', '1900-01-01');
INSERT INTO LOGG VALUES ('start', '2019-03-04 05:06:07');
INSERT INTO LOGG VALUES ('stopp', '2019-11-12');
INSERT INTO INSTALLNING VALUES ('x', 1);
COMMIT;
SQL
  if ! env -u ISC_USER -u ISC_PASSWORD isql-fb -q -bail -ch ISO8859_1 -i "$folder/make.sql" >"$folder/make.log" 2>&1; then
    cat "$folder/make.log" >&2
    echo "FAIL: the test database could not be made" >&2
    return 1
  fi
  mkdir -p "$folder/Data Åäö"
  mv "$plain" "$suite_database_file"
}
