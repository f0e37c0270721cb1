-- Each upload's files under keys of their own, "levels/<id>/<token>.zip" and ".jpg", named by
-- the upload's token: no request of any process, however late it lands (a stalled sweep's
-- DELETE, a hung store's PUT), can delete or overwrite the files of another upload that took
-- the same id. A row or a note says whether its files are under such keys; those written by
-- earlier versions are not (their files stay "levels/<id>.zip" and ".jpg", served and swept
-- there as before), and a process of this version writes it on every note, row and
-- retraction of its own.
ALTER TABLE levels ADD COLUMN token_keys boolean NOT NULL DEFAULT false;
ALTER TABLE pending_uploads ADD COLUMN token_keys boolean NOT NULL DEFAULT false;
