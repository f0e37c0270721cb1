-- The index of shared levels. Ids come from one sequence, so every server process on this
-- database hands out different codes; the first is above every built-in level and editor
-- slot, the last is the largest four-character code.
CREATE SEQUENCE level_ids AS integer START WITH 2000 MINVALUE 2000 MAXVALUE 1185920 NO CYCLE CACHE 1;

CREATE TABLE levels (
  id integer PRIMARY KEY,
  name text NOT NULL,
  theme integer NOT NULL,
  difficulty integer NOT NULL,
  weather integer NOT NULL,
  edit_time integer NOT NULL,
  best_time integer NOT NULL,
  save_slot integer NOT NULL,
  gc_alias text,
  gc_id text,
  game_ver text NOT NULL,
  archive_bytes bigint NOT NULL,
  uploaded timestamptz NOT NULL DEFAULT now()
);

-- An id whose files are being written to the object store. The row of the level replaces
-- it in one statement; one left behind (a process killed in between) names files that are
-- never served and are deleted once it is old enough.
CREATE TABLE pending_uploads (
  id integer PRIMARY KEY,
  started timestamptz NOT NULL DEFAULT now()
);
