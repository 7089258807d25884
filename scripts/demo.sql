/* Tables of a small business, as the suite's programs keep them.
   Dialect 1: DATE holds a date and a time of day. */

create domain D_BOOLEAN as smallint;

create table KUNDER (
  KUNDNR    integer not null primary key,
  NAMN      varchar(60),
  ORT       varchar(40),
  KUNDSEDAN date,
  AKTIV     D_BOOLEAN,
  AKTID     integer
);

create table ORDRAR (
  ORDERNR    integer not null primary key,
  KUNDNR     integer not null,
  ORDERDATUM date,
  LEVERERAD  date,
  BELOPP     numeric(15,2),
  AKTID      integer
);

create table FAKTUROR (
  FAKTURANR    integer not null,
  RADNR        smallint not null,
  FAKTURADATUM date,
  FORFALLER    date,
  BETALD       date,
  BELOPP       numeric(9,2),
  MOMS         numeric(9,2),
  AKTID        integer,
  primary key (FAKTURANR, RADNR)
);

create table BETALNINGAR (
  AKTID      integer,
  BETALDATUM date,
  BELOPP     numeric(9,2),
  MEDDELANDE varchar(80)
);

create table PRISLISTA (
  ARTIKEL    varchar(20),
  BENAMNING  varchar(60),
  PRIS       numeric(9,2),
  GILTIGFROM date
);

/* Work tables of the suite: never checked. */
create table IMPORT$TEMP (
  RAD        integer,
  INLAST     date
);

commit;

insert into KUNDER values (1001, 'Åkessons Järnhandel AB', 'Örebro', '12-MAR-1998', 1, 501);
insert into KUNDER values (1002, 'Bröderna Öberg HB', 'Umeå', '3-SEP-2004 14:20:00', 1, 502);
insert into KUNDER values (1003, 'Ängelholms Färg & Tapet', 'Ängelholm', '21-JAN-2011', 0, null);
insert into KUNDER values (1004, 'Fru Larssons Café', 'Västerås', null, 1, 504);
insert into KUNDER values (1005, 'Nordbygg i Skellefteå AB', 'Skellefteå', '1-JUL-2019 08:05:00', 1, 505);

insert into PRISLISTA values ('SK-100', 'Skruv 4x40, 200 st', 89.00, '1-JAN-2024');
insert into PRISLISTA values ('SP-220', 'Spik 2,8x75, 1 kg', 54.50, '1-JAN-2024 07:30:00');
insert into PRISLISTA values ('FÄ-010', 'Färg, vit, 10 l', 1249.00, '15-MAR-2024');
insert into PRISLISTA values ('TÅ-005', 'Tätningslist', 119.90, null);

insert into IMPORT$TEMP values (1, '2-FEB-2024 09:15:00');

commit;

/* A few thousand orders, invoices and payments: dates at midnight and with a
   time of day, and some NULLs. */
set term ^;
execute block as
  declare i integer = 0;
  declare d date;
begin
  while (i < 6000) do
  begin
    d = cast('1-JAN-2020' as date) + i / 4;
    insert into ORDRAR values (
      50000 + :i,
      1001 + mod(:i, 5),
      :d,
      case mod(:i, 7)
        when 0 then null
        when 1 then :d + 3
        else :d + 2 + (8 + mod(:i, 10)) / 24.0 + mod(:i, 60) / 1440.0
      end,
      100 + mod(:i * 37, 9000) + mod(:i, 100) / 100.0,
      500 + mod(:i, 5));
    if (mod(:i, 3) = 0) then
      insert into FAKTUROR values (
        70000 + :i / 3, 1 + mod(:i, 2),
        :d + 1,
        :d + 31,
        case when mod(:i, 4) = 0 then null else :d + 20 + (9 + mod(:i, 9)) / 24.0 end,
        250 + mod(:i, 400) * 1.5,
        (250 + mod(:i, 400) * 1.5) * 0.25,
        500 + mod(:i, 5));
    if (mod(:i, 5) = 0) then
      insert into BETALNINGAR values (
        500 + mod(:i, 5),
        :d + 25 + (7 + mod(:i, 12)) / 24.0 + mod(:i, 47) / 1440.0,
        250 + mod(:i, 400) * 1.5,
        'Betalning för order ' || (50000 + :i));
    i = i + 1;
  end
end^
set term ;^

commit;
