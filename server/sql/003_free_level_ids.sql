-- Ids given back. An upload that failed and was never acknowledged leaves a note; once the
-- note is older than the grace time the sweep fences it (nothing can commit it any more),
-- deletes its files and drops it, and its id comes here in the same statement. An upload
-- takes the id freed longest ago before the sequence's next, so failed uploads do not use
-- the codes up.
CREATE TABLE free_level_ids (
  id integer PRIMARY KEY,
  freed timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX free_level_ids_by_age ON free_level_ids (freed, id);
